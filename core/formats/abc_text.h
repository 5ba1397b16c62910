#pragma once
// The pieces of an ABC text every part of its reader looks at: lines and
// their fields, blanks and comments, note letters, numbers and fractions.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text_format.h"

namespace tonarik {

// The letters C D E F G A B as 0-6, in either case; nothing for another.
inline std::optional<int> AbcLetterIndex(char c) {
  const char lower = AsciiLower(c);
  if (lower < 'a' || lower > 'g') return std::nullopt;
  constexpr std::array<int, 7> FromA = {5, 6, 0, 1, 2, 3, 4};
  return FromA[static_cast<std::size_t>(lower - 'a')];
}

inline bool IsAbcBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view AbcTrimmed(std::string_view text);

// "X:…", "K:…": a field is a letter and a colon at the start of a line.
bool IsAbcFieldLine(std::string_view line);

// A line's text without its comment.
std::string_view WithoutAbcComment(std::string_view line);

bool IsBlankAbcLine(std::string_view line);

// Digits at `i`, moving past them; nothing when there are none.
std::optional<int> AbcDigitsAt(std::string_view text, std::size_t& i);

// "3/8", "1/4", "C": a fraction of a whole note (or a meter), nothing when
// the text holds none.
std::optional<double> AbcFractionOf(std::string_view text);

// A line of the text with its number.
struct AbcLine {
  std::string_view text;
  int number = 1;
};

// The lines of the text, the byte-order mark left out.
std::vector<AbcLine> AbcLinesOf(std::string_view text);

// The column, in characters from 1, of byte `index` of the line.
int AbcColumnOf(std::string_view line, std::size_t index);

}  // namespace tonarik
