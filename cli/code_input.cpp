// Reading tonarik-convert's code input: a code file or standard input, decoded to text.
#include "code_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "code_file.h"
#include "shift_jis.h"
#include "system_error_text.h"
#include "text_encoding.h"
#include "utf8.h"

namespace tonarik::cli {
namespace {

std::string TooLarge(std::uintmax_t maxBytes) {
  return "ファイルが大きすぎます（" + std::to_string(maxBytes / (1024 * 1024)) + " MiB まで）";
}

// The blocks an input is read in.
constexpr std::size_t InputBlockBytes = 1 << 16;

// Pieces of a UTF-8 code text of about this many bytes are decoded and read
// at a time: small enough to stay in the cache.
constexpr std::size_t Utf8PieceBytes = 32 * 1024;

// Code page 932's pieces are larger: each opens the system's converter afresh.
constexpr std::size_t CodePage932PieceBytes = 64 * 1024;

// Whether a blank ends at `end` in UTF-8: U+3000 (E3 80 80), a space, a tab
// or LF. Each of these bytes is always its own character or the whole of
// one (none is a continuation byte, and E3 never is), so a piece ending
// there decodes as it does in the whole text, and ends after a blank other
// than CR, as the reader takes it.
bool Utf8BlankEndsAt(std::string_view bytes, std::size_t end) {
  const char last = bytes[end - 1];
  if (last == ' ' || last == '\t' || last == '\n') return true;
  return end >= 3 && bytes.substr(end - 3, 3) == "\xE3\x80\x80";
}

// Where the piece from `start` ends: after the last blank of the next
// `size` bytes, or, with none there, after the first blank past them, or
// at the end of the text.
std::size_t Utf8CodePieceEnd(std::string_view bytes, std::size_t start, std::size_t size) {
  const std::size_t limit = std::min(bytes.size(), start + size);
  if (limit == bytes.size()) return limit;
  for (std::size_t end = limit; end > start + 2; --end)
    if (Utf8BlankEndsAt(bytes, end)) return end;
  for (std::size_t end = limit + 1; end <= bytes.size(); ++end)
    if (Utf8BlankEndsAt(bytes, end)) return end;
  return bytes.size();
}

}  // namespace

std::string InputName(const std::string& input) { return input == "-" ? StandardInputName : EscapedName(input); }

std::string EscapedName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      escaped += hex;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

InputStream::InputStream(const std::string& input, std::uintmax_t maxBytes) : m_maxBytes(maxBytes) {
  if (input == "-") {
#ifdef _WIN32
    // The bytes as they are: no CR LF translation, no end at 0x1A.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    m_stream = stdin;
    return;
  }
  namespace fs = std::filesystem;
  // The name as the system gave it, byte for byte.
  const fs::path path(input);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) {
    m_failure = SystemErrorText(error.value());
    return;
  }
  if (fs::is_directory(status)) {
    m_failure = SystemErrorText(EISDIR);
    return;
  }
  // A regular file's size is known before reading; a FIFO, /dev/stdin or a
  // <(…) of the shell is read as a stream, up to the same limit.
  if (fs::is_regular_file(status)) {
    m_expectedSize = fs::file_size(path, error);
    if (error) {
      m_failure = SystemErrorText(error.value());
      return;
    }
    if (m_expectedSize > maxBytes) {
      m_failure = TooLarge(maxBytes);
      return;
    }
  } else if (fs::is_block_file(status)) {
    m_failure = "ディスクそのものは読みません";
    return;
  }
  m_stream = std::fopen(input.c_str(), "rb");
  if (!m_stream) {
    m_failure = SystemErrorText(errno);
    return;
  }
  m_ownsStream = true;
}

InputStream::~InputStream() {
  if (m_ownsStream) std::fclose(m_stream);
}

// One byte past the limit at most, so a file that grew after its size was
// taken, or an endless pipe, is still refused.
bool InputStream::readInto(std::string& bytes) {
  if (m_failure || m_ended) return false;
  char buffer[InputBlockBytes];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, m_stream);
  bytes.append(buffer, got);
  m_read += got;
  if (std::ferror(m_stream)) {
    m_failure = SystemErrorText(errno);
  } else if (m_read > m_maxBytes) {
    m_failure = TooLarge(m_maxBytes);
  }
  m_ended = got < sizeof buffer;
  return got != 0 && !m_failure;
}

void InputStream::limitTo(std::uintmax_t maxBytes) {
  m_maxBytes = maxBytes;
  if (!m_failure && (m_expectedSize > maxBytes || m_read > maxBytes)) m_failure = TooLarge(maxBytes);
}

EncodingChoice CodeTextEncoding(std::string_view bytes, std::optional<InputEncoding> encoding) {
  if (!encoding) return ChooseTextEncoding(bytes);
  // As asked, with that encoding's own byte-order mark left out.
  const EncodingChoice marked = ChooseTextEncoding(bytes, TextEncoding::Utf8);
  EncodingChoice choice;
  choice.encoding = *encoding == InputEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::CodePage932;
  if (marked.encoding == choice.encoding) choice.byteOrderMark = marked.byteOrderMark;
  return choice;
}

std::optional<std::string> ReadCodeText(std::string bytes, const MoreBytes& more, const EncodingChoice& choice,
                                        CodeNotesReader& reader) {
  const bool utf8 = choice.encoding == TextEncoding::Utf8;
  if (!utf8 && choice.encoding != TextEncoding::CodePage932) {
    while (more && more(bytes)) {
    }
    Expected<DecodedText, std::string> decoded = DecodeText(bytes, choice);
    if (!decoded) return decoded.error();
    reader.read(decoded->text);
    return std::nullopt;
  }
  const std::size_t pieceBytes = utf8 ? Utf8PieceBytes : CodePage932PieceBytes;
  std::size_t start = std::min(choice.byteOrderMark, bytes.size());
  bool ended = !more;
  for (;;) {
    // A piece's worth and as much again, or all there is. Only what is not
    // yet read is kept.
    while (!ended && bytes.size() - start < 2 * pieceBytes) {
      bytes.erase(0, start);
      start = 0;
      ended = !more(bytes);
    }
    if (start == bytes.size()) return std::nullopt;
    const std::string_view all(bytes);
    const std::size_t end =
        utf8 ? Utf8CodePieceEnd(all, start, pieceBytes) : CodePage932PieceEnd(all, start, pieceBytes);
    // No blank in what there is: as much again is read before looking
    // again, so a text with few blanks is still gone over in linear time.
    if (end == bytes.size() && !ended) {
      const std::size_t wanted = 2 * (bytes.size() - start);
      while (!ended && bytes.size() - start < wanted) ended = !more(bytes);
      continue;
    }
    const std::string_view piece = all.substr(start, end - start);
    if (utf8) {
      reader.read(FromUtf8(piece).text);
    } else {
      Expected<DecodedText, std::string> decoded = FromCodePage932(piece);
      if (!decoded) return decoded.error();
      reader.read(decoded->text);
    }
    start = end;
  }
}

}  // namespace tonarik::cli
