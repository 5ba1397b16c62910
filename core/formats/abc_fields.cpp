// The values of ABC's K: and Q: fields.
#include "abc_fields.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "abc_text.h"

namespace tonarik {
namespace {

// Major keys' place on the circle of fifths by tonic letter, C D E F G A B.
constexpr std::array<int, 7> TonicFifths = {0, 2, 4, -1, 1, 3, 5};
// The letters that take the sharps, and in reverse the flats, of a key.
constexpr std::array<int, 7> SharpOrder = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B

// Modes by their first three letters, as fifths from the major key.
constexpr std::array<std::pair<std::string_view, int>, 9> ModeFifths = {{
    {"maj", 0},
    {"ion", 0},
    {"mix", -1},
    {"dor", -2},
    {"min", -3},
    {"aeo", -3},
    {"phr", -4},
    {"lyd", 1},
    {"loc", -5},
}};

// A mode's fifths from the major key; nothing when the word is no mode.
std::optional<int> ModeFifthsOf(std::string_view mode) {
  if (mode.empty()) return std::nullopt;
  if (mode.size() == 1 && AsciiLower(mode[0]) == 'm') return -3;
  std::string start;
  for (std::size_t i = 0; i < mode.size() && i < 3; ++i) start += AsciiLower(mode[i]);
  for (const auto& [name, fifths] : ModeFifths)
    if (name == start) return fifths;
  return std::nullopt;
}

void AddAccidentals(std::string_view text, AbcKey& key) {
  std::size_t at = 0;
  while (at < text.size()) {
    int offset = 0;
    bool accidental = false;
    while (at < text.size() && (text[at] == '^' || text[at] == '_' || text[at] == '=')) {
      offset += text[at] == '^' ? 1 : text[at] == '_' ? -1 : 0;
      accidental = true;
      ++at;
    }
    if (at >= text.size()) return;
    if (const auto letter = AbcLetterIndex(text[at]); letter && accidental)
      key.accidentals[static_cast<std::size_t>(*letter)] = std::clamp(offset, -2, 2);
    ++at;
  }
}

// The words of a value, one by one.
class Words {
 public:
  explicit Words(std::string_view value) : m_value(value) {}
  std::string_view next() {
    while (m_at < m_value.size() && IsAbcBlank(m_value[m_at])) ++m_at;
    const std::size_t start = m_at;
    while (m_at < m_value.size() && !IsAbcBlank(m_value[m_at])) ++m_at;
    return m_value.substr(start, m_at - start);
  }
  // The next word when it is a mode, else nothing, the word left unread.
  std::optional<std::string_view> mode() {
    const std::size_t before = m_at;
    const std::string_view word = next();
    if (ModeFifthsOf(word)) return word;
    m_at = before;
    return std::nullopt;
  }

 private:
  std::string_view m_value;
  std::size_t m_at = 0;
};

// "G", "F#m", "Bbdor", "C^f^c": the key's accidentals.
void SetTonicKey(std::string_view token, Words& words, AbcKey& key) {
  key.accidentals.fill(0);
  int fifths = TonicFifths[static_cast<std::size_t>(*AbcLetterIndex(token[0]))];
  std::size_t at = 1;
  if (at < token.size() && token[at] == '#') {
    fifths += 7;
    ++at;
  } else if (at < token.size() && token[at] == 'b') {
    fifths -= 7;
    ++at;
  }
  // The mode runs to the first accidental: "Am", "Dmix", "C^f^c".
  std::size_t modeEnd = at;
  while (modeEnd < token.size() && token[modeEnd] != '^' && token[modeEnd] != '_' && token[modeEnd] != '=') ++modeEnd;
  std::string_view mode = token.substr(at, modeEnd - at);
  const std::string_view added = token.substr(modeEnd);
  if (mode.empty() && added.empty()) mode = words.mode().value_or("");
  fifths = std::clamp(fifths + ModeFifthsOf(mode).value_or(0), -7, 7);
  for (int n = 0; n < std::abs(fifths); ++n)
    key.accidentals[static_cast<std::size_t>(fifths > 0 ? SharpOrder[static_cast<std::size_t>(n)]
                                                        : SharpOrder[static_cast<std::size_t>(6 - n)])] =
        fifths > 0 ? 1 : -1;
  AddAccidentals(added, key);
}

// A clef an octave off ("treble-8", "bass+8", "octave=-1") moves the
// sounding pitch.
void ReadOctaveClef(std::string_view token, AbcKey& key) {
  if (token.size() >= 2 && token.substr(token.size() - 2) == "-8") key.octaveShift = -1;
  if (token.size() >= 2 && token.substr(token.size() - 2) == "+8") key.octaveShift = 1;
  if (token.substr(0, 7) != "octave=") return;
  std::size_t at = 7;
  const bool down = at < token.size() && token[at] == '-';
  if (down) ++at;
  if (const auto octaves = AbcDigitsAt(token, at); octaves && *octaves <= 4)
    key.octaveShift = down ? -*octaves : *octaves;
}

}  // namespace

void ApplyAbcKeyField(std::string_view value, AbcKey& key) {
  Words words(value);
  std::string_view token = words.next();
  if (token == "none") {
    key.accidentals.fill(0);
    token = words.next();
  } else if (token == "HP" || token == "Hp") {
    key.accidentals.fill(0);
    key.accidentals[3] = 1;  // F♯ and C♯, G natural: the bagpipes' scale
    key.accidentals[0] = 1;
    token = words.next();
  } else if (!token.empty() && token[0] >= 'A' && token[0] <= 'G') {
    SetTonicKey(token, words, key);
    token = words.next();
  }
  // Accidentals added to the key: "K:D =c ^g"; "clef=bass" and the like
  // hold none.
  key.octaveShift = 0;
  for (; !token.empty(); token = words.next()) {
    ReadOctaveClef(token, key);
    if (token.find('=') == std::string_view::npos || token[0] == '=') AddAccidentals(token, key);
  }
}

std::optional<double> AbcTempoBpm(std::string_view value) {
  std::string plain;
  bool quoted = false;
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      plain += c;
    }
  }
  std::string_view text = AbcTrimmed(plain);
  double beatWhole = 0.25;
  std::string_view count = text;
  if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
    beatWhole = 0;
    std::string_view beats = text.substr(0, equals);
    count = text.substr(equals + 1);
    while (!(beats = AbcTrimmed(beats)).empty()) {
      const std::size_t blank = beats.find_first_of(" \t");
      if (const auto fraction = AbcFractionOf(beats.substr(0, blank))) beatWhole += *fraction;
      if (blank == std::string_view::npos) break;
      beats.remove_prefix(blank);
    }
  }
  count = AbcTrimmed(count);
  std::size_t i = 0;
  const auto perMinute = AbcDigitsAt(count, i);
  if (!perMinute || beatWhole <= 0) return std::nullopt;
  const double bpm = *perMinute * beatWhole * 4;
  if (bpm < 1 || bpm > 999) return std::nullopt;
  return bpm;
}

}  // namespace tonarik
