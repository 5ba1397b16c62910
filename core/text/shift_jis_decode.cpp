// Reading code page 932 bytes back into text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shift_jis.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "code_page_932.h"

namespace tonarik {
namespace {

using namespace code_page_932;

constexpr char16_t Replacement = u'\uFFFD';

// The length of the character that starts at `at`, or 0 when no character
// of the code page can start there.
inline std::size_t UnitLength(std::string_view bytes, std::size_t at) {
  const auto b = static_cast<unsigned char>(bytes[at]);
  if (IsSingleByte(b)) return 1;
  if (IsLeadByte(b) && at + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[at + 1]))) return 2;
  return 0;
}

#ifdef _WIN32

class Decoder {
 public:
  // `run` holds whole characters only. A run with an unassigned code is
  // read again character by character, since the system does not say where
  // it stopped; the chunks keep that retry short.
  void appendRun(std::string_view run, DecodedText& out) const {
    constexpr std::size_t Chunk = std::size_t{1} << 16;
    std::size_t start = 0;
    while (start < run.size()) {
      std::size_t end = start;
      while (end < run.size() && end - start < Chunk) end += UnitLength(run, end);
      const auto part = run.substr(start, end - start);
      if (!convert(part, out.text)) {
        for (std::size_t i = 0; i < part.size();) {
          const std::size_t length = UnitLength(part, i);
          if (!convert(part.substr(i, length), out.text)) {
            out.text += Replacement;
            ++out.invalidSequences;
          }
          i += length;
        }
      }
      start = end;
    }
  }

 private:
  static bool convert(std::string_view bytes, std::u16string& text) {
    const auto old = text.size();
    text.resize(old + bytes.size());
    const int written =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<LPWSTR>(text.data() + old), static_cast<int>(bytes.size()));
    if (written <= 0) {
      text.resize(old);
      if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION) return false;
      throw std::runtime_error("code page 932 conversion failed (error " + std::to_string(GetLastError()) + ")");
    }
    text.resize(old + static_cast<std::size_t>(written));
    return true;
  }
};

#else

class Decoder {
 public:
  Decoder() : m_decode(Utf16Native, "CP932") {}

  // `run` holds whole characters only, so where iconv stops, an unassigned
  // code of one character stands: it becomes U+FFFD and reading goes on
  // after it.
  void appendRun(std::string_view run, DecodedText& out) const {
    std::size_t at = 0;
    while (at < run.size()) {
      at += m_decode.append(run.substr(at), out.text);
      if (at == run.size()) return;
      out.text += Replacement;
      ++out.invalidSequences;
      at += UnitLength(run, at);
    }
  }

 private:
  IconvHandle m_decode;
};

#endif

// The length of each character as FromCodePage932 steps through the bytes:
// a byte that starts none is read on its own.
std::size_t StepLength(std::string_view bytes, std::size_t at) {
  return std::max<std::size_t>(UnitLength(bytes, at), 1);
}

}  // namespace

std::size_t CodePage932PieceEnd(std::string_view bytes, std::size_t start, std::size_t size) {
  const std::size_t limit = start + size;
  std::size_t lastEnd = 0;
  for (std::size_t at = start; at < bytes.size();) {
    const std::size_t length = StepLength(bytes, at);
    const auto first = static_cast<unsigned char>(bytes[at]);
    const bool blank = length == 1 ? first == ' ' || first == '\n'
                                   : first == 0x81 && static_cast<unsigned char>(bytes[at + 1]) == 0x40;
    at += length;
    if (!blank) continue;
    if (at > limit) return lastEnd != 0 ? lastEnd : at;
    lastEnd = at;
  }
  return bytes.size();
}

// One pass over the bytes with a table look-up or two a byte: a long file
// that holds none of the characters is gone through once, quickly.
bool CodePage932Holds(std::string_view bytes, std::u16string_view characters) {
  const Expected<std::string, std::string> wanted = ToCodePage932(characters);
  if (!wanted) return false;
  std::array<bool, 0x100> single{}, lead{};
  std::vector<std::string_view> pairs;
  for (std::size_t i = 0; i < wanted->size(); i += StepLength(*wanted, i)) {
    const auto b = static_cast<unsigned char>((*wanted)[i]);
    if (StepLength(*wanted, i) == 1) {
      single[b] = true;
    } else {
      lead[b] = true;
      pairs.push_back(std::string_view(*wanted).substr(i, 2));
    }
  }
  // A character can only be where its first byte is: bytes with none of
  // those (UTF-8 code has no 0x81) are passed over at memchr's speed.
  bool anyFirst = false;
  for (int b = 0; b < 0x100 && !anyFirst; ++b)
    anyFirst = (single[b] || lead[b]) && std::memchr(bytes.data(), b, bytes.size()) != nullptr;
  if (!anyFirst) return false;
  const std::size_t size = bytes.size();
  for (std::size_t at = 0; at < size;) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (!IsLeadByte(b) || at + 1 == size || !IsTrailByte(static_cast<unsigned char>(bytes[at + 1]))) {
      if (single[b]) return true;
      ++at;
      continue;
    }
    if (lead[b] && std::find(pairs.begin(), pairs.end(), bytes.substr(at, 2)) != pairs.end()) return true;
    at += 2;
  }
  return false;
}

Expected<DecodedText, std::string> FromCodePage932(std::string_view bytes) try {
  Decoder decoder;
  DecodedText out;
  out.text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t runEnd = i;
    while (runEnd < bytes.size()) {
      const std::size_t length = UnitLength(bytes, runEnd);
      if (length == 0) break;
      runEnd += length;
    }
    if (runEnd > i) decoder.appendRun(bytes.substr(i, runEnd - i), out);
    if (runEnd == bytes.size()) break;
    if (const auto single = WindowsOnlyCharacterOf(static_cast<unsigned char>(bytes[runEnd]))) {
      out.text += *single;
    } else {
      out.text += Replacement;
      ++out.invalidSequences;
    }
    i = runEnd + 1;
  }
  return out;
} catch (const std::runtime_error& error) {
  // The converter's reason: none on this system, or a failure of its own.
  return Unexpected(std::string(error.what()));
}

}  // namespace tonarik
