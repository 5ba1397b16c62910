#pragma once
// Reading the input of tonarik-convert: a code file or standard input, as
// text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code_reader.h"
#include "options.h"
#include "text_encoding.h"

namespace tonarik::cli {

// As much as the window opens.
inline constexpr std::uintmax_t MaxInputBytes = MaxCodeFileBytes;

// The name that stands for standard input in messages, as compilers write it.
inline constexpr const char* StandardInputName = "<stdin>";

// The bytes of `input` ("-" for standard input): a file, a pipe or the
// standard input, of at most `maxBytes`.
struct InputBytes {
  std::string bytes;
  std::optional<std::string> failure;
};
InputBytes ReadInputBytes(const std::string& input, std::uintmax_t maxBytes = MaxInputBytes);

// How a code file's bytes are read: in `encoding` when given, else as the
// byte-order mark or the content decides (ChooseTextEncoding). The mark is
// left out.
EncodingChoice CodeTextEncoding(std::string_view bytes, std::optional<InputEncoding> encoding);

// The text of a code file's bytes, read in `choice` by `reader`: UTF-8 and
// code page 932 a piece at a time, so a long text is never held whole, UTF-16
// decoded whole. The failure, when the bytes could not be decoded.
std::optional<std::string> ReadCodeText(std::string_view bytes, const EncodingChoice& choice, CodeNotesReader& reader);

// The name of the input in messages, escaped as EscapedName does.
std::string InputName(const std::string& input);

// A file name as messages show it: a line break, a tab or another control
// character as \n, \t, \xHH, so that one message stays one line and a name
// cannot pass for another message.
std::string EscapedName(std::string_view name);

}  // namespace tonarik::cli
