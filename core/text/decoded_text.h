#pragma once
// Text read back from the bytes of a file.

#include <cstddef>
#include <string>

namespace tonarik {

struct DecodedText {
  std::u16string text;
  std::size_t invalidSequences = 0;  // each became one U+FFFD in `text`

  bool operator==(const DecodedText&) const = default;
};

}  // namespace tonarik
