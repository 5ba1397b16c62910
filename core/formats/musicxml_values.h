#pragma once
// The values of a MusicXML score's text: numbers, the numbers of an ending,
// and the road signs of a direction.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_repeats.h"

namespace tonarik {

// The longest text of one element that is read.
inline constexpr std::size_t LongestValue = 4096;

std::string_view Trimmed(std::string_view text);

// A number of the score's text, or nothing when it is none or absurd.
std::optional<double> NumberOf(std::string_view text);

// The first number in a text such as "c. 120".
std::optional<double> LeadingNumberOf(std::string_view text);

// The numbers of an ending: "1", "1, 2", "1 2".
std::vector<int> EndingNumbers(std::string_view text);

// The road signs of one <direction>: from its <sound> and from its symbols
// and words, so a score that writes them only as words plays them too.
struct DirectionMarks {
  bool segno = false;
  bool coda = false;
  bool toCoda = false;
  bool daCapo = false;
  bool dalSegno = false;
  bool fine = false;
  std::string words;  // in lower case, without blanks

  void addWords(std::string_view text);
  void applyTo(MeasureMarks& marks) const;
};

}  // namespace tonarik
