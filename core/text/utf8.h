#pragma once
// UTF-8, for the command-line tool's input and output.

#include <string>
#include <string_view>

#include "decoded_text.h"

namespace tonarik {

// The text in UTF-8; a lone surrogate half becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 bytes as UTF-16. Each ill-formed sequence (the longest start of a
// well-formed one, or else one byte) becomes one U+FFFD and is counted, as
// the Unicode standard recommends. A byte-order mark is kept as U+FEFF.
DecodedText FromUtf8(std::string_view bytes);

// Whether FromUtf8 would find no ill-formed sequence in `bytes`, found
// without writing the text: it stops at the first fault.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace tonarik
