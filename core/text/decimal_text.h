#pragma once
// A whole number written in ASCII digits, as UTF-16 text for the program's
// messages and codes.

#include <cstdint>
#include <string>

namespace tonarik {

inline std::u16string DecimalText(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace tonarik
