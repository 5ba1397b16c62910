#pragma once
// A comparison of a phone's playing told in the program's words: a line
// per difference with the entry's place in the code, and the verdict, the
// same for the window and the tool.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "code_reader.h"
#include "playing_comparison.h"

namespace tonarik {

// A place in a code text, both from 1, as the reader counts them for its
// problems: a CR LF is one line break, a surrogate pair one column.
struct TextPlace {
  int line = 1;
  int column = 1;

  bool operator==(const TextPlace&) const = default;
};
TextPlace PlaceInText(std::u16string_view text, std::size_t offset);

// 「一致しました（51 音符）」, 「違いが 2 か所あります」, or why nothing is listed.
std::u16string VerdictText(const PlayingComparison& comparison);

// "ENTRY<TAB>LINE:COLUMN<TAB>message": the entry counted from 1 over notes
// and rests, its place that of its first character in `text`.
std::u16string DifferenceLine(const PlayingDifference& difference, std::span<const CodeEntry> entries,
                              std::u16string_view text);

// The whole report as the tool writes it: a line per difference, then the
// verdict, each ending in a line feed.
std::u16string ComparisonReport(const PlayingComparison& comparison, std::span<const CodeEntry> entries,
                                std::u16string_view text);

}  // namespace tonarik
