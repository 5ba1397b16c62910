// Reading ABC tunes into one voice, tune by tune.
#include "abc_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "utf8.h"

namespace tonarik {
namespace {

constexpr double DefaultUnit = 1.0 / 8;  // of a whole note
constexpr double DefaultTempo = 120;
// Repeats play a part twice; this keeps "|: … :|" over and over from
// growing beyond any melody.
constexpr std::size_t MostItems = 200000;

// Semitones above C of the letters C D E F G A B (index 0-6).
constexpr std::array<int, 7> LetterSemitone = {0, 2, 4, 5, 7, 9, 11};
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

std::optional<int> LetterIndex(char c) {
  const char lower = AsciiLower(c);
  if (lower < 'a' || lower > 'g') return std::nullopt;
  constexpr std::array<int, 7> FromA = {5, 6, 0, 1, 2, 3, 4};
  return FromA[static_cast<std::size_t>(lower - 'a')];
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "X:…", "K:…": a field is a letter and a colon at the start of a line.
bool IsFieldLine(std::string_view line) {
  return line.size() >= 2 && line[1] == ':' &&
         ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

// A line's text without its comment.
std::string_view WithoutComment(std::string_view line) {
  const std::size_t percent = line.find('%');
  return percent == std::string_view::npos ? line : line.substr(0, percent);
}

// Digits at `i`, moving past them; nothing when there are none.
std::optional<int> DigitsAt(std::string_view text, std::size_t& i) {
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

// "3/8", "1/4", "C": a fraction of a whole note (or a meter), nothing when
// the text holds none.
std::optional<double> FractionOf(std::string_view text) {
  text = Trimmed(text);
  if (text == "C") return 1.0;
  if (text == "C|") return 1.0;
  std::size_t i = 0;
  const auto numerator = DigitsAt(text, i);
  if (!numerator) return std::nullopt;
  if (i >= text.size() || text[i] != '/') return static_cast<double>(*numerator);
  ++i;
  const auto denominator = DigitsAt(text, i);
  if (!denominator || *denominator == 0) return std::nullopt;
  return static_cast<double>(*numerator) / *denominator;
}

// Lines of the text with their numbers, the byte-order mark left out.
struct Line {
  std::string_view text;
  int number = 1;
};

std::vector<Line> LinesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back({text.substr(0, end), number++});
    if (end == std::string_view::npos) break;
    const std::size_t next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

bool IsBlankLine(std::string_view line) { return Trimmed(line).empty(); }

// The column, in characters from 1, of byte `index` of the line.
int ColumnOf(std::string_view line, std::size_t index) {
  int column = 1;
  for (std::size_t i = 0; i < index && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// One note or rest of the first voice, in the order played.
struct Item {
  int pitch = 0;
  double beats = 0;
  bool rest = false;
  bool tieToNext = false;
};

struct SkippedCharacter {
  int line = 0;
  int column = 0;
  int count = 0;
};

class TuneReader {
 public:
  TuneReader(const std::vector<Line>& lines, std::size_t first, std::size_t end)
      : m_lines(lines), m_first(first), m_end(end) {}

  MelodyVoice read() {
    bool header = true;
    for (std::size_t l = m_first; l < m_end; ++l) {
      m_line = &m_lines[l];
      const std::string_view text = m_line->text;
      if (text.substr(0, 11) == "%%begintext") m_inText = true;
      if (text.substr(0, 9) == "%%endtext") m_inText = false;
      if (m_inText || text.substr(0, 2) == "%%") continue;
      if (IsFieldLine(text)) {
        const char field = text[0];
        field_(field, WithoutComment(text.substr(2)), header);
        if (field == 'K' && header) {
          header = false;
          if (!m_unitSet) m_unit = m_meter < 0.75 ? 1.0 / 16 : DefaultUnit;
          m_voice = m_firstVoice.value_or("1");
        }
        continue;
      }
      if (header) {
        // Music before K: is a tune without a key, as many files have.
        if (IsBlankLine(WithoutComment(text))) continue;
        header = false;
        if (!m_unitSet) m_unit = m_meter < 0.75 ? 1.0 / 16 : DefaultUnit;
      }
      music(WithoutComment(text));
    }
    return voice();
  }

 private:
  // Whether the music read now is the first voice's.
  bool ours() const { return !m_firstVoice || m_voice == *m_firstVoice; }

  void field_(char field, std::string_view value, bool header) {
    value = Trimmed(value);
    switch (field) {
      case 'K':
        if (ours()) key(value);
        break;
      case 'L':
        if (!ours()) break;
        if (const auto unit = FractionOf(value); unit && *unit > 0 && *unit <= 16) {
          m_unit = *unit;
          m_unitSet = true;
        }
        break;
      case 'M':
        if (!ours()) break;
        if (value == "none" || value.empty()) {
          m_meter = 1;
        } else if (const auto meter = FractionOf(value); meter && *meter > 0 && *meter <= 64) {
          m_meter = *meter;
          if (!m_firstMeter) m_firstMeter = *meter;
        }
        if (!header && !m_unitSet) m_unit = m_meter < 0.75 ? 1.0 / 16 : DefaultUnit;
        break;
      case 'Q':
        tempo(value);
        break;
      case 'V': {
        const std::string_view id = value.substr(0, std::min(value.size(), value.find_first_of(" \t")));
        if (!m_firstVoice) {
          // Notes before the first V: belong to the first voice, as "1".
          m_firstVoice = m_items.empty() ? std::string(id) : std::string("1");
        }
        m_voice = std::string(id);
        break;
      }
      default:
        break;
    }
  }

  void key(std::string_view value) {
    std::size_t i = 0;
    const auto next = [&]() -> std::string_view {
      while (i < value.size() && IsBlank(value[i])) ++i;
      const std::size_t start = i;
      while (i < value.size() && !IsBlank(value[i])) ++i;
      return value.substr(start, i - start);
    };
    std::string_view token = next();
    if (token == "none") {
      m_key.fill(0);
      token = next();
    } else if (token == "HP" || token == "Hp") {
      m_key.fill(0);
      m_key[3] = 1;  // F♯ and C♯, G natural: the bagpipes' scale
      m_key[0] = 1;
      token = next();
    } else if (!token.empty() && LetterIndex(token[0]) && token[0] >= 'A' && token[0] <= 'G') {
      m_key.fill(0);
      int fifths = TonicFifths[static_cast<std::size_t>(*LetterIndex(token[0]))];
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
      while (modeEnd < token.size() && token[modeEnd] != '^' && token[modeEnd] != '_' && token[modeEnd] != '=')
        ++modeEnd;
      std::string_view mode = token.substr(at, modeEnd - at);
      std::string_view added = token.substr(modeEnd);
      if (mode.empty() && added.empty()) {
        const std::size_t before = i;
        const std::string_view word = next();
        if (modeFifths(word)) {
          mode = word;
        } else {
          i = before;
        }
      }
      fifths += modeFifths(mode).value_or(0);
      fifths = std::clamp(fifths, -7, 7);
      for (int n = 0; n < std::abs(fifths); ++n)
        m_key[static_cast<std::size_t>(fifths > 0 ? SharpOrder[static_cast<std::size_t>(n)]
                                                  : SharpOrder[static_cast<std::size_t>(6 - n)])] = fifths > 0 ? 1 : -1;
      addedAccidentals(added);
      token = next();
    }
    // Accidentals added to the key: "K:D =c ^g"; "clef=bass" and the like
    // hold none.
    // A clef an octave off ("treble-8", "bass+8", "octave=-1") moves the
    // sounding pitch, and each K: says it anew.
    m_octaveShift = 0;
    for (; !token.empty(); token = next()) {
      if (token.size() >= 2 && token.substr(token.size() - 2) == "-8") m_octaveShift = -1;
      if (token.size() >= 2 && token.substr(token.size() - 2) == "+8") m_octaveShift = 1;
      if (token.substr(0, 7) == "octave=") {
        std::size_t at = 7;
        const bool down = at < token.size() && token[at] == '-';
        if (down) ++at;
        if (const auto octaves = DigitsAt(token, at); octaves && *octaves <= 4)
          m_octaveShift = down ? -*octaves : *octaves;
      }
      if (token.find('=') == std::string_view::npos || token[0] == '=') addedAccidentals(token);
    }
    m_bar.clear();
  }

  void addedAccidentals(std::string_view text) {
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
      if (const auto letter = LetterIndex(text[at]); letter && accidental)
        m_key[static_cast<std::size_t>(*letter)] = std::clamp(offset, -2, 2);
      ++at;
    }
  }

  // A mode's fifths from the major key; nothing when the word is no mode.
  static std::optional<int> modeFifths(std::string_view mode) {
    if (mode.empty()) return std::nullopt;
    if (mode.size() == 1 && AsciiLower(mode[0]) == 'm') return -3;
    std::string start;
    for (std::size_t i = 0; i < mode.size() && i < 3; ++i) start += AsciiLower(mode[i]);
    for (const auto& [name, fifths] : ModeFifths)
      if (name == start) return fifths;
    return std::nullopt;
  }

  // "1/4=120", "3/8=60", "\"Allegro\" 1/4=96", or a bare "120", which abc2midi,
  // the player most tunes are checked with, takes as quarter notes.
  void tempo(std::string_view value) {
    std::string plain;
    bool quoted = false;
    for (char c : value) {
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted) {
        plain += c;
      }
    }
    std::string_view text = Trimmed(plain);
    double beatWhole = 0.25;
    std::string_view count = text;
    if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
      beatWhole = 0;
      std::string_view beats = text.substr(0, equals);
      count = text.substr(equals + 1);
      while (!(beats = Trimmed(beats)).empty()) {
        const std::size_t blank = beats.find_first_of(" \t");
        const auto fraction = FractionOf(beats.substr(0, blank));
        if (fraction) beatWhole += *fraction;
        if (blank == std::string_view::npos) break;
        beats.remove_prefix(blank);
      }
    }
    count = Trimmed(count);
    std::size_t i = 0;
    const auto perMinute = DigitsAt(count, i);
    if (!perMinute || beatWhole <= 0) return;
    const double bpm = *perMinute * beatWhole * 4;
    if (bpm < 1 || bpm > 999) return;
    if (!m_tempo) {
      m_tempo = bpm;
    } else if (*m_tempo != bpm && !m_tempoChangeWarned) {
      warn(0, u"途中のテンポの変更は使わず、最初のテンポにしました");
      m_tempoChangeWarned = true;
    }
  }

  void music(std::string_view text) {
    m_text = text;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (!ours()) {
        // Another voice's music; only an inline [V:…] can bring the first back.
        if (text.substr(i, 3) == "[V:") {
          const std::size_t close = text.find(']', i);
          const std::size_t stop = close == std::string_view::npos ? text.size() : close;
          field_('V', text.substr(i + 3, stop - i - 3), false);
          i = stop;
        }
        ++i;
        continue;
      }
      if (m_skipToBar && c != '|' && c != ':') {
        ++i;
        continue;
      }
      if (IsBlank(c) || c == '`' || c == '\\' || c == ')' || c == 'y' || c == '*') {
        ++i;
      } else if (c == '"') {
        const std::size_t close = text.find('"', i + 1);
        i = close == std::string_view::npos ? text.size() : close + 1;
      } else if (c == '!' || c == '+') {
        // A decoration; a lone "!" is an old line break.
        const std::size_t close = text.find(c, i + 1);
        i = close == std::string_view::npos ? i + 1 : close + 1;
      } else if (c == '{') {
        const std::size_t close = text.find('}', i + 1);
        const std::size_t stop = close == std::string_view::npos ? text.size() : close;
        for (std::size_t g = i + 1; g < stop; ++g)
          if (LetterIndex(text[g])) ++m_graceNotes;
        i = stop == text.size() ? stop : stop + 1;
      } else if (c == '(') {
        tuplet(i);
      } else if (c == '|' || c == ':' || (c == '[' && i + 1 < text.size() && text[i + 1] == '|')) {
        bar(i);
      } else if (c == '[' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
        ++i;
        ending(i);
      } else if (c == '[' && i + 2 < text.size() && IsFieldLine(text.substr(i + 1))) {
        const std::size_t close = text.find(']', i);
        const std::size_t stop = close == std::string_view::npos ? text.size() : close;
        field_(text[i + 1], text.substr(i + 3, stop - i - 3), false);
        i = stop == text.size() ? stop : stop + 1;
      } else if (c == '[') {
        chord(i);
      } else if (c == '&') {
        // A voice overlaid on the first: the rest of its bar is skipped.
        m_skipToBar = true;
        ++i;
      } else if (c == '^' || c == '_' || c == '=' || LetterIndex(c)) {
        const std::size_t start = i;
        if (const auto note = noteAt(i)) {
          addItem({note->first, note->second, false, false});
          after(i);
        } else {
          skipped(start);
          i = std::max(i, start + 1);
        }
      } else if (c == 'z' || c == 'x') {
        ++i;
        addItem({0, 4 * m_unit * length(i), true, false});
        after(i);
      } else if (c == 'Z' || c == 'X') {
        ++i;
        const int bars = DigitsAt(text, i).value_or(1);
        addItem({0, 4 * m_meter * std::min(bars, 10000), true, false});
      } else if (c == '.' || c == '~' || (c >= 'H' && c <= 'W') || (c >= 'h' && c <= 'w')) {
        ++i;  // a decoration of one letter
      } else if (c == '-') {
        ++i;  // a tie after a blank or a bar, taken as the note's
        if (!m_items.empty() && !m_items.back().rest) m_items.back().tieToNext = true;
      } else {
        skipped(i);
        ++i;
      }
    }
  }

  // ^ _ = accidentals, the letter, octave marks, the length; the pitch and
  // the beats, or nothing when the accidentals lead to no letter.
  std::optional<std::pair<int, double>> noteAt(std::size_t& i) {
    const std::string_view text = m_text;
    std::optional<int> accidental;
    while (i < text.size() && (text[i] == '^' || text[i] == '_' || text[i] == '=')) {
      accidental = accidental.value_or(0) + (text[i] == '^' ? 1 : text[i] == '_' ? -1 : 0);
      ++i;
    }
    if (i >= text.size() || !LetterIndex(text[i])) return std::nullopt;
    const int letter = *LetterIndex(text[i]);
    int octave = text[i] >= 'a' ? 5 : 4;
    ++i;
    while (i < text.size() && (text[i] == '\'' || text[i] == ',')) {
      octave += text[i] == '\'' ? 1 : -1;
      ++i;
    }
    octave = std::clamp(octave, -1, 9);
    const int place = octave * 7 + letter;
    int offset = 0;
    if (accidental) {
      offset = std::clamp(*accidental, -2, 2);
      m_bar[place] = offset;
    } else if (const auto held = m_bar.find(place); held != m_bar.end()) {
      offset = held->second;
    } else {
      offset = m_key[static_cast<std::size_t>(letter)];
    }
    const int pitch = std::clamp(
        12 * (octave + 1 + m_octaveShift) + LetterSemitone[static_cast<std::size_t>(letter)] + offset, 0, 127);
    return std::pair{pitch, 4 * m_unit * length(i)};
  }

  // "2", "/2", "/", "//", "3/2": the multiple of the unit length.
  double length(std::size_t& i) {
    const std::string_view text = m_text;
    double value = DigitsAt(text, i).value_or(1);
    while (i < text.size() && text[i] == '/') {
      ++i;
      const auto denominator = DigitsAt(text, i);
      value /= denominator && *denominator > 0 ? *denominator : 2;
    }
    return std::max(value, 1.0 / 1024);
  }

  // [CEG]2: the chord's top note, for the length of its first note.
  void chord(std::size_t& i) {
    const std::string_view text = m_text;
    ++i;
    std::optional<std::pair<int, double>> top;
    int count = 0;
    bool tied = false;
    while (i < text.size() && text[i] != ']') {
      const char c = text[i];
      if (c == '^' || c == '_' || c == '=' || LetterIndex(c)) {
        const std::size_t start = i;
        if (const auto note = noteAt(i)) {
          ++count;
          if (!top) {
            top = note;
          } else {
            top->first = std::max(top->first, note->first);
          }
        } else {
          i = std::max(i, start + 1);
        }
      } else if (c == '-') {
        tied = true;
        ++i;
      } else if (c == '"') {
        const std::size_t close = text.find('"', i + 1);
        i = close == std::string_view::npos ? text.size() : close + 1;
      } else if (c == '!') {
        const std::size_t close = text.find('!', i + 1);
        i = close == std::string_view::npos ? i + 1 : close + 1;
      } else {
        ++i;
      }
    }
    if (i < text.size()) ++i;
    if (!top) return;
    if (count > 1) ++m_chordsReduced;
    addItem({top->first, top->second * length(i), false, tied});
    after(i);
  }

  // What may follow a note, a chord or a rest: a tie, a broken rhythm.
  void after(std::size_t& i) {
    const std::string_view text = m_text;
    if (i < text.size() && text[i] == '-') {
      if (!m_items.empty() && !m_items.back().rest) m_items.back().tieToNext = true;
      ++i;
    }
    std::size_t look = i;
    while (look < text.size() && IsBlank(text[look])) ++look;
    if (look < text.size() && (text[look] == '>' || text[look] == '<')) {
      const char sign = text[look];
      int count = 0;
      while (look < text.size() && text[look] == sign) {
        ++count;
        ++look;
      }
      const double shorter = std::pow(0.5, std::min(count, 3));
      const double longer = 2 - shorter;
      if (!m_items.empty()) m_items.back().beats *= sign == '>' ? longer : shorter;
      m_nextFactor = sign == '>' ? shorter : longer;
      i = look;
    }
  }

  // (3 or (p:q:r: the next r notes take q/p of their length.
  void tuplet(std::size_t& i) {
    const std::string_view text = m_text;
    ++i;
    std::size_t at = i;
    const auto p = DigitsAt(text, at);
    if (!p) return;  // a slur
    i = at;
    std::optional<int> q;
    std::optional<int> r;
    if (i < text.size() && text[i] == ':') {
      ++i;
      q = DigitsAt(text, i);
      if (i < text.size() && text[i] == ':') {
        ++i;
        r = DigitsAt(text, i);
      }
    }
    if (*p < 2 || *p > 9) return;
    const bool compound = std::abs(m_meter * 8 - std::round(m_meter * 8)) < 1e-9 &&
                          static_cast<int>(std::round(m_meter * 8)) % 3 == 0 && m_meter > 0.5;
    static constexpr std::array<int, 10> Usual = {0, 0, 3, 2, 3, 0, 2, 0, 3, 0};
    int into = q.value_or(0);
    if (into <= 0)
      into = Usual[static_cast<std::size_t>(*p)] != 0 ? Usual[static_cast<std::size_t>(*p)] : (compound ? 3 : 2);
    m_tupletFactor = static_cast<double>(into) / *p;
    m_tupletLeft = std::clamp(r.value_or(*p), 1, 64);
  }

  void bar(std::size_t& i) {
    const std::string_view text = m_text;
    const std::size_t start = i;
    while (i < text.size() && (text[i] == '|' || text[i] == ':' || text[i] == ']' ||
                               (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '|')))
      ++i;
    const std::string_view sign = text.substr(start, i - start);
    m_bar.clear();
    m_skipToBar = false;
    if (sign.find('|') == std::string_view::npos && sign.find(']') == std::string_view::npos && sign.size() < 2) {
      return;  // a lone ":" is no bar
    }
    const bool closes = sign.front() == ':' || sign == "::";
    const bool opens = sign.back() == ':';
    if (closes) endRepeat();
    if (opens) {
      m_repeatStart = m_items.size();
      m_firstEnding.reset();
      m_laterEnding = false;
    }
    if (i < text.size() && text[i] == '[' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
    ending(i);
  }

  void ending(std::size_t& i) {
    const auto number = DigitsAt(m_text, i);
    if (!number) return;
    while (i < m_text.size() && (m_text[i] == ',' || m_text[i] == '-' || (m_text[i] >= '0' && m_text[i] <= '9'))) ++i;
    if (*number == 1) {
      m_firstEnding = m_items.size();
    } else {
      m_laterEnding = true;
    }
  }

  // ":|": the part from its "|:" (or the last repeat's end) once more,
  // without its first ending.
  void endRepeat() {
    // A ":|" that closes a second ending, as some files write, repeats nothing.
    if (m_laterEnding) {
      m_laterEnding = false;
      m_repeatStart = m_items.size();
      return;
    }
    const std::size_t end = m_firstEnding.value_or(m_items.size());
    const std::size_t start = std::min(m_repeatStart, end);
    if (m_items.size() + (end - start) <= MostItems) {
      for (std::size_t k = start; k < end; ++k) m_items.push_back(m_items[k]);
    } else {
      tooLong();
    }
    m_repeatStart = m_items.size();
    m_firstEnding.reset();
  }

  void addItem(Item item) {
    if (m_firstVoice && m_voice != *m_firstVoice) return;
    if (!m_firstVoice && !item.rest) m_firstVoice = m_voice;
    item.beats *= m_nextFactor;
    m_nextFactor = 1;
    if (m_tupletLeft > 0) {
      item.beats *= m_tupletFactor;
      --m_tupletLeft;
    }
    if (m_items.size() >= MostItems) {
      tooLong();
      return;
    }
    m_items.push_back(item);
  }

  void tooLong() {
    if (m_tooLongWarned) return;
    m_tooLongWarned = true;
    warn(0, u"曲が長すぎるので、途中までを読みました");
  }

  void skipped(std::size_t index) {
    const auto byte = static_cast<unsigned char>(m_text[index]);
    SkippedCharacter& seen = m_skipped[byte < 0x80 ? byte : 0];
    if (seen.count++ == 0) {
      seen.line = m_line->number;
      seen.column = ColumnOf(m_text, index);
    }
  }

  void warn(std::size_t index, std::u16string_view text) {
    m_warnings.push_back(PlaceText(m_line->number, ColumnOf(m_line->text, index)) + std::u16string(text));
  }

  MelodyVoice voice() {
    MelodyVoice voice;
    voice.tempoBpm = m_tempo.value_or(DefaultTempo);
    voice.chordsReduced = m_chordsReduced;
    voice.beatsPerBar = 4 * m_firstMeter.value_or(m_meter);
    double time = 0;
    bool tieOpen = false;
    for (const Item& item : m_items) {
      if (item.rest) {
        tieOpen = false;
      } else if (tieOpen && voice.notes.back().midiPitch == item.pitch) {
        voice.notes.back().durationBeats += item.beats;
      } else {
        voice.notes.push_back({item.pitch, time, item.beats});
      }
      tieOpen = !item.rest && item.tieToNext;
      time += item.beats;
    }
    voice.endBeats = time;
    voice.warnings = std::move(m_warnings);
    if (m_graceNotes > 0) {
      voice.warnings.push_back(u"装飾音 " + DecimalText(m_graceNotes) + u" 個を読み飛ばしました");
      voice.skippedCommands += m_graceNotes;
    }
    for (std::size_t c = 0; c < m_skipped.size(); ++c) {
      const SkippedCharacter& seen = m_skipped[c];
      if (seen.count == 0) continue;
      std::u16string text = PlaceText(seen.line, seen.column) +
                            (c == 0 ? std::u16string(u"使えない文字") : CharacterText(static_cast<char>(c))) +
                            u"を読み飛ばしました";
      if (seen.count > 1) text += u"（全部で " + DecimalText(seen.count) + u" 回）";
      voice.warnings.push_back(std::move(text));
      voice.skippedCommands += seen.count;
    }
    return voice;
  }

  const std::vector<Line>& m_lines;
  std::size_t m_first;
  std::size_t m_end;
  const Line* m_line = nullptr;
  std::string_view m_text;

  double m_unit = DefaultUnit;
  bool m_unitSet = false;
  double m_meter = 1;
  std::optional<double> m_firstMeter;  // of whole notes, for the bar the report counts in
  std::array<int, 7> m_key{};
  int m_octaveShift = 0;
  std::map<int, int> m_bar;  // accidentals of this bar by octave * 7 + letter
  std::optional<double> m_tempo;
  bool m_tempoChangeWarned = false;

  std::string m_voice = "1";
  std::optional<std::string> m_firstVoice;
  bool m_skipToBar = false;
  bool m_inText = false;  // between %%begintext and %%endtext

  std::vector<Item> m_items;
  std::size_t m_repeatStart = 0;
  std::optional<std::size_t> m_firstEnding;
  bool m_laterEnding = false;  // in a second (or later) ending
  double m_nextFactor = 1;
  double m_tupletFactor = 1;
  int m_tupletLeft = 0;
  bool m_tooLongWarned = false;

  int m_graceNotes = 0;
  int m_chordsReduced = 0;
  std::array<SkippedCharacter, 128> m_skipped{};
  std::vector<std::u16string> m_warnings;
};

// Where each tune's lines start and end: from its X: line to the first
// blank line after it, or the next X:.
struct TuneLines {
  AbcTune tune;
  std::size_t first = 0;
  std::size_t end = 0;
};

std::vector<TuneLines> TunesOf(const std::vector<Line>& lines) {
  std::vector<TuneLines> tunes;
  bool open = false;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string_view text = lines[l].text;
    if (text.substr(0, 2) == "X:") {
      if (open) tunes.back().end = l;
      std::size_t i = 0;
      const std::string_view number = Trimmed(text.substr(2));
      tunes.push_back({{DigitsAt(number, i).value_or(0), u"", lines[l].number}, l, lines.size()});
      open = true;
    } else if (open && IsBlankLine(text)) {
      tunes.back().end = l;
      open = false;
    } else if (open && text.substr(0, 2) == "T:" && tunes.back().tune.title.empty()) {
      tunes.back().tune.title = FromUtf8(Trimmed(WithoutComment(text.substr(2)))).text;
    }
  }
  if (tunes.empty() && !lines.empty()) tunes.push_back({{0, u"", 1}, 0, lines.size()});
  return tunes;
}

}  // namespace

std::vector<AbcTune> ListAbcTunes(std::string_view text) {
  std::vector<AbcTune> tunes;
  for (const TuneLines& lines : TunesOf(LinesOf(text))) tunes.push_back(lines.tune);
  return tunes;
}

std::vector<AbcTuneReading> ReadAbcTunes(std::string_view text, CancelCheck cancel) {
  const std::vector<Line> lines = LinesOf(text);
  std::vector<AbcTuneReading> tunes;
  for (const TuneLines& tune : TunesOf(lines)) {
    cancel.throwIfStopped();
    tunes.push_back({tune.tune, TuneReader(lines, tune.first, tune.end).read()});
  }
  return tunes;
}

TextMelodyReading ReadAbc(std::string_view text, int referenceNumber) {
  const std::vector<Line> lines = LinesOf(text);
  const std::vector<TuneLines> tunes = TunesOf(lines);
  if (tunes.empty()) return Unexpected(TextReadError{1, 1, u"ABC の曲がありません"});
  const TuneLines* chosen = &tunes.front();
  if (referenceNumber != 0) {
    chosen = nullptr;
    for (const TuneLines& tune : tunes)
      if (tune.tune.referenceNumber == referenceNumber) {
        chosen = &tune;
        break;
      }
    if (chosen == nullptr)
      return Unexpected(TextReadError{1, 1, u"X:" + DecimalText(referenceNumber) + u" の曲はありません"});
  }
  return TuneReader(lines, chosen->first, chosen->end).read();
}

}  // namespace tonarik
