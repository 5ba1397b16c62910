// Reading ABC files: the tunes they hold, each read into one voice.
#include "abc_reader.h"

#include "abc_tune_reader.h"
#include "utf8.h"

namespace tonarik {

std::vector<AbcTune> ListAbcTunes(std::string_view text) { return AbcBook(text).tunes(); }

// Each tune's lines run from its X: line to the first blank line after it,
// or the next X:.
AbcBook::AbcBook(std::string_view text) : m_lines(AbcLinesOf(text)) {
  std::size_t count = 1;
  for (const AbcLine& line : m_lines) count += line.text.substr(0, 2) == "X:";
  m_tunes.reserve(count);
  m_ranges.reserve(count);
  bool open = false;
  for (std::size_t l = 0; l < m_lines.size(); ++l) {
    const std::string_view line = m_lines[l].text;
    if (line.substr(0, 2) == "X:") {
      if (open) m_ranges.back().second = l;
      std::size_t i = 0;
      const std::string_view number = AbcTrimmed(line.substr(2));
      m_tunes.push_back({AbcDigitsAt(number, i).value_or(0), u"", m_lines[l].number});
      m_ranges.emplace_back(l, m_lines.size());
      open = true;
    } else if (open && IsBlankAbcLine(line)) {
      m_ranges.back().second = l;
      open = false;
    } else if (open && line.substr(0, 2) == "T:" && m_tunes.back().title.empty()) {
      m_tunes.back().title = FromUtf8(AbcTrimmed(WithoutAbcComment(line.substr(2)))).text;
    }
  }
  if (m_tunes.empty() && !m_lines.empty()) {
    m_tunes.push_back({0, u"", 1});
    m_ranges.emplace_back(0, m_lines.size());
  }
}

MelodyVoice AbcBook::voice(std::size_t index) const {
  return ReadAbcTune(m_lines, m_ranges[index].first, m_ranges[index].second);
}

TextMelodyReading ReadAbc(std::string_view text, int referenceNumber) {
  const AbcBook book(text);
  const std::vector<AbcTune>& tunes = book.tunes();
  if (tunes.empty()) return Unexpected(TextReadError{1, 1, u"ABC の曲がありません"});
  if (referenceNumber == 0) return book.voice(0);
  for (std::size_t t = 0; t < tunes.size(); ++t)
    if (tunes[t].referenceNumber == referenceNumber) return book.voice(t);
  return Unexpected(TextReadError{1, 1, u"X:" + DecimalText(referenceNumber) + u" の曲はありません"});
}

}  // namespace tonarik
