#pragma once
// Conversion of the code text to the bytes of a saved code file.

#include <string>
#include <string_view>

#include "decoded_text.h"

namespace tonarik {

// The text in code page 932 (Shift_JIS as Windows has it). A character the
// code page lacks becomes one "?": a surrogate pair is one character, and a
// lone surrogate half is one "?" too. Throws std::runtime_error when the
// system has no converter for the code page, so that a save can never write
// a mangled file silently.
std::string toCodePage932(std::u16string_view text);

// The text with every line break written as CR LF. A line break is CR LF,
// a lone LF, a lone CR, U+2028 LINE SEPARATOR or U+2029 PARAGRAPH SEPARATOR:
// everything the text box shows as a new line. Nothing is added at the end.
std::u16string withCrLfLineBreaks(std::u16string_view text);

// The whole content of a saved code file for `codeText`: its lines joined by
// CR LF, in code page 932, with no byte-order mark and no line end after the
// last line, so the file holds exactly what the text box shows.
std::string codeFileBytes(std::u16string_view codeText);

// Code page 932 bytes as UTF-16. A byte sequence the code page does not
// define becomes one U+FFFD and is counted: a byte that is neither a single
// character nor a lead byte (0x80, 0xA0, 0xFD-0xFF), a lead byte without its
// trail byte (the byte after it is read afresh), and a two-byte code that is
// unassigned. These rules are settled here, so every platform reads a file
// alike. Throws std::runtime_error when the system has no converter.
DecodedText fromCodePage932(std::string_view bytes);

// The text with every CR LF and every lone CR turned into LF.
std::u16string withLfLineBreaks(std::u16string_view text);

// The text of a code file, the reverse of codeFileBytes: code page 932 with
// LF line breaks.
DecodedText codeFileText(std::string_view bytes);

}  // namespace tonarik
