// Reading ABC files: the tunes they hold, each read into one voice.
#include "abc_reader.h"

#include "abc_tune_reader.h"
#include "utf8.h"

namespace tonarik {
namespace {

// Where each tune's lines start and end: from its X: line to the first
// blank line after it, or the next X:.
struct TuneLines {
  AbcTune tune;
  std::size_t first = 0;
  std::size_t end = 0;
};

std::vector<TuneLines> TunesOf(const std::vector<AbcLine>& lines) {
  std::vector<TuneLines> tunes;
  bool open = false;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string_view text = lines[l].text;
    if (text.substr(0, 2) == "X:") {
      if (open) tunes.back().end = l;
      std::size_t i = 0;
      const std::string_view number = AbcTrimmed(text.substr(2));
      tunes.push_back({{AbcDigitsAt(number, i).value_or(0), u"", lines[l].number}, l, lines.size()});
      open = true;
    } else if (open && IsBlankAbcLine(text)) {
      tunes.back().end = l;
      open = false;
    } else if (open && text.substr(0, 2) == "T:" && tunes.back().tune.title.empty()) {
      tunes.back().tune.title = FromUtf8(AbcTrimmed(WithoutAbcComment(text.substr(2)))).text;
    }
  }
  if (tunes.empty() && !lines.empty()) tunes.push_back({{0, u"", 1}, 0, lines.size()});
  return tunes;
}

}  // namespace

std::vector<AbcTune> ListAbcTunes(std::string_view text) { return AbcBook(text).tunes(); }

AbcBook::AbcBook(std::string_view text) : m_lines(AbcLinesOf(text)) {
  std::vector<TuneLines> tunes = TunesOf(m_lines);
  m_tunes.reserve(tunes.size());
  m_ranges.reserve(tunes.size());
  for (TuneLines& tune : tunes) {
    m_tunes.push_back(std::move(tune.tune));
    m_ranges.emplace_back(tune.first, tune.end);
  }
}

MelodyVoice AbcBook::voice(std::size_t index) const {
  return ReadAbcTune(m_lines, m_ranges[index].first, m_ranges[index].second);
}

TextMelodyReading ReadAbc(std::string_view text, int referenceNumber) {
  const std::vector<AbcLine> lines = AbcLinesOf(text);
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
  return ReadAbcTune(lines, chosen->first, chosen->end);
}

}  // namespace tonarik
