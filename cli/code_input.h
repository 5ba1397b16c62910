#pragma once
// Reading the input of tonarik-convert: a code file or standard input, as
// text.

#include <cstdint>
#include <cstdio>
#include <functional>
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

// `input` ("-" for standard input) read a block at a time: a file, a pipe
// or the standard input, of at most `maxBytes`.
class InputStream {
 public:
  explicit InputStream(const std::string& input, std::uintmax_t maxBytes = MaxInputBytes);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Appends the next block to `bytes`; false at the end or on a failure.
  bool readInto(std::string& bytes);
  // From now on at most `maxBytes` in all: a failure when the file is
  // already known to be larger, or more has been read.
  void limitTo(std::uintmax_t maxBytes);
  // Why it could not be opened or read, or was too large.
  const std::optional<std::string>& failure() const { return m_failure; }
  // A regular file's size when it was opened, else 0.
  std::uintmax_t expectedSize() const { return m_expectedSize; }

 private:
  std::FILE* m_stream = nullptr;
  bool m_ownsStream = false;
  bool m_ended = false;
  std::uintmax_t m_maxBytes;
  std::uintmax_t m_expectedSize = 0;
  std::uintmax_t m_read = 0;
  std::optional<std::string> m_failure;
};

// How a code file's bytes are read: in `encoding` when given, else as the
// byte-order mark or the content decides (ChooseTextEncoding). The mark is
// left out.
EncodingChoice CodeTextEncoding(std::string_view bytes, std::optional<InputEncoding> encoding);

// Appends more of the input to `bytes`; false at its end.
using MoreBytes = std::function<bool(std::string& bytes)>;

// The text of a code file's bytes, read in `choice` by `reader`: `bytes`,
// and then what `more` adds when given. UTF-8 and code page 932 are decoded
// and read a piece at a time, so a long text is never held whole (nor its
// bytes, when they come from `more`); UTF-16 is decoded whole. The failure,
// when the bytes could not be decoded.
std::optional<std::string> ReadCodeText(std::string bytes, const MoreBytes& more, const EncodingChoice& choice,
                                        CodeNotesReader& reader);

// The name of the input in messages, escaped as EscapedName does.
std::string InputName(const std::string& input);

// A file name as messages show it: a line break, a tab or another control
// character as \n, \t, \xHH, so that one message stays one line and a name
// cannot pass for another message.
std::string EscapedName(std::string_view name);

}  // namespace tonarik::cli
