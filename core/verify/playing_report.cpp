// The comparison's differences and verdict as lines of text.
#include "playing_report.h"

#include "decimal_text.h"
#include "utf16.h"

namespace tonarik {
namespace {

constexpr std::u16string_view MatchLead = u"一致しました（";
constexpr std::u16string_view MatchEnd = u" 音符）";
constexpr std::u16string_view DifferLead = u"違いが ";
constexpr std::u16string_view DifferEnd = u" か所あります";
constexpr std::u16string_view NoMelodyText = u"録音に旋律が聞こえません（無音か雑音だけです）";
constexpr std::u16string_view OtherSongText = u"録音の旋律がコードと合いません（別の曲のようです）";

}  // namespace

TextPlace PlaceInText(std::u16string_view text, std::size_t offset) {
  TextPlace place;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    const char16_t c = text[i];
    const bool lineFeedOfCrLf = c == u'\n' && i > 0 && text[i - 1] == u'\r';
    if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029') {
      if (!lineFeedOfCrLf) ++place.line;
      place.column = 1;
    } else if (!(IsLowSurrogate(c) && i > 0 && IsHighSurrogate(text[i - 1]))) {
      ++place.column;
    }
  }
  return place;
}

std::u16string VerdictText(const PlayingComparison& comparison) {
  switch (comparison.verdict) {
    case PlayingVerdict::Match:
      return std::u16string(MatchLead) + DecimalText(static_cast<std::int64_t>(comparison.noteCount)) +
             std::u16string(MatchEnd);
    case PlayingVerdict::Differ:
      return std::u16string(DifferLead) + DecimalText(static_cast<std::int64_t>(comparison.differences.size())) +
             std::u16string(DifferEnd);
    case PlayingVerdict::NoMelody:
      return std::u16string(NoMelodyText);
    case PlayingVerdict::OtherSong:
      return std::u16string(OtherSongText);
  }
  return {};
}

std::u16string DifferenceLine(const PlayingDifference& difference, std::span<const CodeEntry> entries,
                              std::u16string_view text) {
  const std::size_t offset = difference.entry < entries.size() ? entries[difference.entry].range.first : 0;
  const TextPlace place = PlaceInText(text, offset);
  return DecimalText(static_cast<std::int64_t>(difference.entry + 1)) + u'\t' + DecimalText(place.line) + u':' +
         DecimalText(place.column) + u'\t' + difference.message;
}

std::u16string ComparisonReport(const PlayingComparison& comparison, std::span<const CodeEntry> entries,
                                std::u16string_view text) {
  std::u16string report;
  for (const PlayingDifference& difference : comparison.differences)
    report += DifferenceLine(difference, entries, text) + u'\n';
  return report + VerdictText(comparison) + u'\n';
}

}  // namespace tonarik
