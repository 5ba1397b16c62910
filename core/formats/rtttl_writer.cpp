// Writing a code's entries as an RTTTL ringtone.
#include "rtttl_writer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "decimal_text.h"

namespace tonarik {
namespace {

constexpr int LowestOctave = 4;
constexpr std::size_t LongestName = 10;
constexpr std::u16string_view FallbackName = u"Tonarik";
// The order in which equally short defaults are preferred: RTTTL's own
// defaults first.
constexpr std::array<int, 6> Durations = {4, 8, 16, 2, 1, 32};
constexpr std::array<int, 4> Octaves = {6, 5, 4, 7};

constexpr std::array<std::string_view, 12> NoteNames = {"c",  "c#", "d",  "d#", "e",  "f",
                                                        "f#", "g",  "g#", "a",  "a#", "b"};

// An entry as RTTTL writes it: the duration number and its dot.
struct Duration {
  int number;
  bool dotted;
};

Duration DurationOf(int sixteenths) {
  switch (sixteenths) {
    case 16:
      return {1, false};
    case 12:
      return {2, true};
    case 8:
      return {2, false};
    case 6:
      return {4, true};
    case 4:
      return {4, false};
    case 3:
      return {8, true};
    case 2:
      return {8, false};
    default:
      return {16, false};
  }
}

struct RtttlNote {
  Duration duration;
  int pitch;  // MIDI, after the octave move; -1 for a rest
};

int DigitCount(int value) { return value >= 10 ? 2 : 1; }

// A duration's or an octave's number, 0-99, at `at`; past it.
char* PutNumber(char* at, int value) {
  if (value >= 10) *at++ = static_cast<char>('0' + value / 10 % 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

// The note at `at`, its defaults left out; past it.
char* PutNote(char* at, const RtttlNote& note, int defaultDuration, int defaultOctave) {
  if (note.duration.number != defaultDuration) at = PutNumber(at, note.duration.number);
  if (note.pitch < 0) {
    *at++ = 'p';
  } else {
    const std::string_view name = NoteNames[static_cast<std::size_t>(note.pitch % 12)];
    for (const char c : name) *at++ = c;
    const int octave = note.pitch / 12 - 1;
    if (octave != defaultOctave) at = PutNumber(at, octave);
  }
  if (note.duration.dotted) *at++ = '.';
  return at;
}

std::string Header(int duration, int octave, int tempo) {
  return "d=" + std::to_string(duration) + ",o=" + std::to_string(octave) + ",b=" + std::to_string(tempo) + ":";
}

// A code's notes as RTTTL notes. A code note has few values (8 pitches, 2
// sharps, 3 registers, 8 lengths): each is made once into its RTTTL note and
// counted, so the octave move and the length with each pair of defaults
// come from the counts, and writing looks each note up.
class RtttlMelody {
 public:
  explicit RtttlMelody(std::span<const CodeNote> notes) : m_noteCount(notes.size()) {
    for (const CodeNote& note : notes) {
      if (const auto key = keyOf(note)) {
        if (m_counts[*key]++ == 0) m_table[*key] = made(note);
      } else {
        m_odd.push_back(made(note));
      }
    }
    moveIntoRange();
  }

  int octavesMoved() const { return m_move; }

  // The melody's length with these defaults: the notes without the
  // defaults' digits, then the digits the pair leaves on them.
  std::size_t length(int duration, int octave) const {
    std::size_t length = m_noteCount == 0 ? 0 : m_noteCount - 1;  // the commas
    const auto add = [&](const RtttlNote& note, std::size_t count) {
      std::size_t each = (note.pitch >= 0 ? NoteNames[static_cast<std::size_t>(note.pitch % 12)].size() : 1) +
                         (note.duration.dotted ? 1 : 0);
      if (note.duration.number != duration) each += DigitCount(note.duration.number);
      if (note.pitch >= 0 && note.pitch / 12 - 1 != octave) each += DigitCount(note.pitch / 12 - 1);
      length += each * count;
    };
    for (std::size_t key = 0; key < m_table.size(); ++key)
      if (m_counts[key] > 0) add(m_table[key], m_counts[key]);
    for (const RtttlNote& note : m_odd) add(note, 1);
    return length;
  }

  // The notes at `at`, which has room for length(duration, octave).
  void put(char* at, std::span<const CodeNote> notes, int duration, int octave) const {
    std::size_t odd = 0;
    for (std::size_t n = 0; n < notes.size(); ++n) {
      if (n > 0) *at++ = ',';
      const auto key = keyOf(notes[n]);
      at = PutNote(at, key ? m_table[*key] : m_odd[odd++], duration, octave);
    }
  }

 private:
  static constexpr std::size_t TableSize = 8 * 2 * 3 * 8;

  static std::optional<std::size_t> keyOf(const CodeNote& note) {
    if (note.pitchIndex < 0 || note.pitchIndex >= 8 || note.sharpIndex < 0 || note.sharpIndex >= 2 ||
        note.registerIndex < 0 || note.registerIndex >= 3 || note.lengthIndex < 0 || note.lengthIndex >= 8)
      return std::nullopt;
    return static_cast<std::size_t>(((note.pitchIndex * 2 + note.sharpIndex) * 3 + note.registerIndex) * 8 +
                                    note.lengthIndex);
  }

  static RtttlNote made(const CodeNote& note) {
    return {DurationOf(LengthSixteenths(note.lengthIndex)), ScorePitch(note)};
  }

  // Whole octaves up until the lowest note is in RTTTL's range.
  void moveIntoRange() {
    int lowest = 127;
    for (std::size_t key = 0; key < m_table.size(); ++key)
      if (m_counts[key] > 0 && m_table[key].pitch >= 0) lowest = std::min(lowest, m_table[key].pitch);
    for (const RtttlNote& note : m_odd)
      if (note.pitch >= 0) lowest = std::min(lowest, note.pitch);
    while (lowest != 127 && lowest / 12 - 1 + m_move < LowestOctave) ++m_move;
    for (RtttlNote& note : m_table)
      if (note.pitch >= 0) note.pitch += 12 * m_move;
    for (RtttlNote& note : m_odd)
      if (note.pitch >= 0) note.pitch += 12 * m_move;
  }

  std::size_t m_noteCount;
  std::array<RtttlNote, TableSize> m_table{};
  std::array<std::size_t, TableSize> m_counts{};
  std::vector<RtttlNote> m_odd;  // notes of no value in the table, in order
  int m_move = 0;
};

// The title as a name RTTTL players take.
std::string NameOf(std::u16string_view title) {
  std::string name;
  for (char16_t c : title) {
    if (name.size() == LongestName) break;
    if (c == ' ' && name.empty()) continue;
    if (c >= 0x20 && c < 0x7F && c != ':' && c != ',') name += static_cast<char>(c);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) name.assign(FallbackName.begin(), FallbackName.end());
  return name;
}

}  // namespace

ScoreFile WriteRtttl(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  ScoreFile file;
  const RtttlMelody melody(notes);
  const int move = melody.octavesMoved();

  // Each default is a character saved on every note that has it, and the
  // header's digits; the shortest text over all pairs is found by counting.
  const int tempo = ScoreTempo(settings);
  std::size_t shortest = 0;
  std::pair<int, int> best{Durations[0], Octaves[0]};
  for (int duration : Durations) {
    for (int octave : Octaves) {
      const std::size_t size = Header(duration, octave, tempo).size() + melody.length(duration, octave);
      if (shortest == 0 || size < shortest) {
        shortest = size;
        best = {duration, octave};
      }
    }
  }
  const std::string name = NameOf(settings.title);
  // No line end: a ringtone is one line, and some players take whatever
  // follows the last note as part of it. The length is known to the byte,
  // so the notes are put in place rather than appended.
  const std::string header = name + ":" + Header(best.first, best.second, tempo);
  file.bytes.resize(header.size() + melody.length(best.first, best.second));
  std::copy(header.begin(), header.end(), file.bytes.data());
  melody.put(file.bytes.data() + header.size(), notes, best.first, best.second);

  if (move > 0)
    file.report.push_back(u"RTTTL の音域（オクターブ 4〜7）に入れるため、曲全体を " + DecimalText(move) +
                          u" オクターブ上げました");
  if (!settings.title.empty() && std::u16string(name.begin(), name.end()) != settings.title)
    file.report.push_back(u"名前は RTTTL で使える英数字 10 文字までなので「" +
                          std::u16string(name.begin(), name.end()) + u"」にしました");
  return file;
}

}  // namespace tonarik
