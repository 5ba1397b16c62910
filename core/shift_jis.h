#pragma once
// Conversion of the code text to the bytes of a saved code file.

#include <string>
#include <string_view>

namespace tonarik {

// The text in code page 932 (Shift_JIS as Windows has it). A character the
// code page lacks becomes one "?" (a surrogate pair is one character).
std::string toCodePage932(std::u16string_view text);

}  // namespace tonarik
