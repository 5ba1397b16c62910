#pragma once
// The small pieces of text every reader and report writes alike: the place
// 「3行5列」, a tempo, a letter in lower case, and a file name's extension.

#include <cstddef>
#include <string>
#include <string_view>

#include "decimal_text.h"

namespace tonarik {

// "3行5列: ", the start of a message about a place in a text.
inline std::u16string PlaceText(int line, int column) {
  return DecimalText(line) + u"行" + DecimalText(column) + u"列: ";
}

// Commands, note letters and extensions are read in either case; only ASCII
// letters have a case here.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` ends with `end`, which is in lower case, in any case.
inline bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (AsciiLower(text[i]) != end[i]) return false;
  return true;
}

// A tempo as the messages write it: whole numbers without a fraction, others
// to one decimal; "?" for what is no number.
std::u16string TempoText(double bpm);

}  // namespace tonarik
