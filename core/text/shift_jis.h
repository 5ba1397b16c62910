#pragma once
// Code page 932 (Shift_JIS as Windows has it), both ways, settled alike on
// every platform. The code file's own format is in code_file.h.

#include <cstddef>
#include <string>
#include <string_view>

#include "decoded_text.h"
#include "expected.h"

namespace tonarik {

// The text in code page 932. A character the code page lacks becomes one
// "?": a surrogate pair is one character, and a lone surrogate half is one
// "?" too. U+0080 and U+F8F0-U+F8F3 are the single bytes 0x80, 0xA0 and
// 0xFD-0xFF, as Windows writes them. Fails, with the reason, when the text
// needs the system's converter (any character but ASCII, U+3000, "×" and
// "→") and the system has none, so that a save can never write a mangled
// file silently.
Expected<std::string, std::string> ToCodePage932(std::u16string_view text);

// ToCodePage932 appending to `out`, for writers that put a file together
// piece by piece without copies.
Expected<Done, std::string> AppendCodePage932(std::u16string_view text, std::string& out);

// Code page 932 bytes as UTF-16. A byte sequence the code page does not
// define becomes one U+FFFD and is counted: a byte that is neither a single
// character nor a lead byte (0x80, 0xA0, 0xFD-0xFF), a lead byte without its
// trail byte (the byte after it is read afresh), and a two-byte code that is
// unassigned. These rules are settled here, so every platform reads a file
// alike. Fails, with the reason, when the system has no converter.
Expected<DecodedText, std::string> FromCodePage932(std::string_view bytes);

// Where a piece of code page 932 bytes that starts at `start`, a character's
// start, may end so that FromCodePage932 reads it as it reads it within the
// whole: just after the last U+3000 (81 40), space or LF that ends before
// `start + size`, the characters counted from `start`; with none there,
// after the first one past it; else at the end.
std::size_t CodePage932PieceEnd(std::string_view bytes, std::size_t start, std::size_t size);

// Whether FromCodePage932 would read one of `characters` (ASCII or the
// code page's own two-byte characters: U+3000, "×", "→" …) in `bytes`, told
// from the bytes alone, without a converter.
bool CodePage932Holds(std::string_view bytes, std::u16string_view characters);

}  // namespace tonarik
