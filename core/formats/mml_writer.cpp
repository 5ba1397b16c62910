// Writing a code's entries as MML in the dialect Tonarik reads.
#include "mml_writer.h"

#include <array>
#include <cstdint>
#include <limits>

namespace tonarik {
namespace {

constexpr int DefaultTempo = 120;
constexpr int DefaultOctave = 4;
constexpr std::size_t DefaultLengthState = 4;  // "4", as the reader starts
constexpr std::size_t LineLength = 72;         // a line break goes after the command that passes it

// The code's eight lengths as MML writes them, by sixteenths: index i of
// LengthTexts is LengthSixteenthsOf[i].
constexpr std::array<int, 8> LengthSixteenthsOf = {16, 12, 8, 6, 4, 3, 2, 1};
constexpr std::array<std::string_view, 8> LengthTexts = {"1", "2.", "2", "4.", "4", "8.", "8", "16"};

constexpr std::array<std::string_view, 12> NoteNames = {"c",  "c+", "d",  "d+", "e",  "f",
                                                        "f+", "g",  "g+", "a",  "a+", "b"};

std::size_t LengthState(int sixteenths) {
  for (std::size_t i = 0; i < LengthSixteenthsOf.size(); ++i)
    if (LengthSixteenthsOf[i] == sixteenths) return i;
  return DefaultLengthState;
}

// The default length in force at each entry that makes the text shortest:
// each entry costs its length's text unless it is the default, and each
// change of the default costs "l" and the new length's text. A change's
// cost depends only on the length changed to, so the cheapest way into a
// default is to keep it or to change from the cheapest before: eight steps
// an entry, and a byte for each way back.
std::vector<std::uint8_t> ShortestDefaults(const std::vector<std::uint8_t>& lengths) {
  constexpr std::size_t States = LengthTexts.size();
  constexpr std::size_t Never = std::numeric_limits<std::size_t>::max() / 2;
  std::array<std::size_t, States> cost;
  cost.fill(Never);
  cost[DefaultLengthState] = 0;
  std::vector<std::array<std::uint8_t, States>> from(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    std::size_t cheapest = 0;
    for (std::size_t state = 1; state < States; ++state)
      if (cost[state] < cost[cheapest]) cheapest = state;
    std::array<std::size_t, States> next;
    for (std::size_t state = 0; state < States; ++state) {
      const std::size_t changed = cost[cheapest] + 1 + LengthTexts[state].size();
      // Of equally short ways, the one from the lower length first.
      const bool keep = cost[state] < changed || (cost[state] == changed && state < cheapest);
      from[i][state] = static_cast<std::uint8_t>(keep ? state : cheapest);
      next[state] = (keep ? cost[state] : changed) + (lengths[i] == state ? 0 : LengthTexts[lengths[i]].size());
    }
    cost = next;
  }
  std::vector<std::uint8_t> defaults(lengths.size());
  std::size_t state = 0;
  for (std::size_t s = 1; s < States; ++s)
    if (cost[s] < cost[state]) state = s;
  for (std::size_t i = lengths.size(); i-- > 0;) {
    defaults[i] = static_cast<std::uint8_t>(state);
    state = from[i][state];
  }
  return defaults;
}

// The text, a line break after the command that passes the line's length.
class MmlText {
 public:
  // Room for the text of this many entries, most a few bytes each.
  explicit MmlText(std::size_t entries) { m_text.reserve(16 + 5 * entries); }

  // A command is the pieces appended to text() since the last end().
  std::string& text() { return m_text; }
  void end() {
    if (m_text.size() - m_lineStart >= LineLength) {
      m_text += '\n';
      m_lineStart = m_text.size();
    }
  }
  std::string finished() {
    if (!m_text.empty() && m_text.back() != '\n') m_text += '\n';
    return std::move(m_text);
  }

 private:
  std::string m_text;
  std::size_t m_lineStart = 0;
};

void AppendOctaveChange(std::string& text, int from, int to) {
  if (to == from + 1) {
    text += '>';
  } else if (to == from - 1) {
    text += '<';
  } else {
    text += 'o';
    text += std::to_string(to);
  }
}

}  // namespace

ScoreFile WriteMml(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  // A length's state, 0-7, a byte an entry.
  std::vector<std::uint8_t> lengths;
  lengths.reserve(notes.size());
  for (const CodeNote& note : notes)
    lengths.push_back(static_cast<std::uint8_t>(LengthState(LengthSixteenths(note.lengthIndex))));
  const std::vector<std::uint8_t> defaults = ShortestDefaults(lengths);

  MmlText text(notes.size());
  std::string& out = text.text();
  if (ScoreTempo(settings) != DefaultTempo) {
    out += 't';
    out += std::to_string(ScoreTempo(settings));
    text.end();
  }
  std::size_t defaultLength = DefaultLengthState;
  int octave = DefaultOctave;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (defaults[i] != defaultLength) {
      defaultLength = defaults[i];
      out += 'l';
      out += LengthTexts[defaultLength];
    }
    const int pitch = ScorePitch(notes[i]);
    if (pitch < 0) {
      out += 'r';
    } else {
      const int noteOctave = pitch / 12 - 1;
      if (noteOctave != octave) AppendOctaveChange(out, octave, noteOctave);
      octave = noteOctave;
      out += NoteNames[static_cast<std::size_t>(pitch % 12)];
    }
    if (lengths[i] != defaultLength) out += LengthTexts[lengths[i]];
    text.end();
  }
  return ScoreFile{text.finished(), {}};
}

}  // namespace tonarik
