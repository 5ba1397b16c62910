// Reading an ABC tune's notes, chords, lengths, tuplets and bars.
#include <algorithm>
#include <cmath>

#include "abc_tune_reading.h"

namespace tonarik::abc {

// ^ _ = accidentals, the letter, octave marks, the length; the pitch and
// the beats, or nothing when the accidentals lead to no letter.
std::optional<std::pair<int, double>> TuneReader::noteAt(std::size_t& i) {
  const std::string_view text = m_text;
  std::optional<int> accidental;
  while (i < text.size() && (text[i] == '^' || text[i] == '_' || text[i] == '=')) {
    accidental = accidental.value_or(0) + (text[i] == '^' ? 1 : text[i] == '_' ? -1 : 0);
    ++i;
  }
  if (i >= text.size() || !AbcLetterIndex(text[i])) return std::nullopt;
  const int letter = *AbcLetterIndex(text[i]);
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
    offset = m_key.accidentals[static_cast<std::size_t>(letter)];
  }
  const int pitch = std::clamp(
      12 * (octave + 1 + m_key.octaveShift) + LetterSemitone[static_cast<std::size_t>(letter)] + offset, 0, 127);
  return std::pair{pitch, 4 * m_unit * length(i)};
}

// "2", "/2", "/", "//", "3/2": the multiple of the unit length.
double TuneReader::length(std::size_t& i) {
  const std::string_view text = m_text;
  double value = AbcDigitsAt(text, i).value_or(1);
  while (i < text.size() && text[i] == '/') {
    ++i;
    const auto denominator = AbcDigitsAt(text, i);
    value /= denominator && *denominator > 0 ? *denominator : 2;
  }
  return std::max(value, 1.0 / 1024);
}

// [CEG]2: the chord's top note, for the length of its first note.
void TuneReader::chord(std::size_t& i) {
  const std::string_view text = m_text;
  ++i;
  std::optional<std::pair<int, double>> top;
  int count = 0;
  bool tied = false;
  while (i < text.size() && text[i] != ']') {
    const char c = text[i];
    if (IsAccidentalOrLetter(c)) {
      const std::size_t start = i;
      if (const auto note = noteAt(i)) {
        ++count;
        top = top ? std::pair{std::max(top->first, note->first), top->second} : *note;
      } else {
        i = std::max(i, start + 1);
      }
    } else if (c == '-') {
      tied = true;
      ++i;
    } else if (c == '"' || c == '!') {
      const std::size_t close = text.find(c, i + 1);
      i = close == std::string_view::npos ? (c == '"' ? text.size() : i + 1) : close + 1;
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
void TuneReader::after(std::size_t& i) {
  const std::string_view text = m_text;
  if (i < text.size() && text[i] == '-') {
    tieLast();
    ++i;
  }
  std::size_t look = i;
  while (look < text.size() && IsAbcBlank(text[look])) ++look;
  if (look >= text.size() || (text[look] != '>' && text[look] != '<')) return;
  const char sign = text[look];
  int count = 0;
  while (look < text.size() && text[look] == sign) {
    ++count;
    ++look;
  }
  const double shorter = std::pow(0.5, std::min(count, 3));
  const double longer = 2 - shorter;
  if (AbcItem* last = m_items.last()) last->beats *= sign == '>' ? longer : shorter;
  m_nextFactor = sign == '>' ? shorter : longer;
  i = look;
}

// (3 or (p:q:r: the next r notes take q/p of their length.
void TuneReader::tuplet(std::size_t& i) {
  const std::string_view text = m_text;
  ++i;
  std::size_t at = i;
  const auto p = AbcDigitsAt(text, at);
  if (!p) return;  // a slur
  i = at;
  std::optional<int> q;
  std::optional<int> r;
  if (i < text.size() && text[i] == ':') {
    ++i;
    q = AbcDigitsAt(text, i);
    if (i < text.size() && text[i] == ':') {
      ++i;
      r = AbcDigitsAt(text, i);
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

void TuneReader::bar(std::size_t& i) {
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
  if (closes && !m_items.closeRepeat()) tooLong();
  if (opens) m_items.openRepeat();
  if (i < text.size() && text[i] == '[' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
  ending(i);
}

void TuneReader::ending(std::size_t& i) {
  const auto number = AbcDigitsAt(m_text, i);
  if (!number) return;
  while (i < m_text.size() && (m_text[i] == ',' || m_text[i] == '-' || (m_text[i] >= '0' && m_text[i] <= '9'))) ++i;
  m_items.ending(*number);
}

}  // namespace tonarik::abc
