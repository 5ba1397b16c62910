#pragma once
// What writing and reading code page 932 share: the byte classes, the
// single bytes only Windows has, and on other systems the iconv handle.
// Not for use outside shift_jis.cpp and shift_jis_decode.cpp.

#include <cstddef>
#include <optional>

#ifndef _WIN32
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#endif

namespace tonarik::code_page_932 {

inline bool IsSingleByte(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }
inline bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Bytes that Windows reads and writes as characters of its own and glibc
// refuses. Settled here rather than left to the platform, so that both
// platforms write and read a file alike and such a character survives a
// save and an open.
struct WindowsOnlyByte {
  unsigned char byte;
  char16_t character;
};
inline constexpr WindowsOnlyByte WindowsOnlyBytes[] = {
    {0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'},
};

inline std::optional<char> WindowsOnlyByteOf(char16_t c) {
  for (const auto& entry : WindowsOnlyBytes)
    if (entry.character == c) return static_cast<char>(entry.byte);
  return std::nullopt;
}

inline std::optional<char16_t> WindowsOnlyCharacterOf(unsigned char b) {
  for (const auto& entry : WindowsOnlyBytes)
    if (entry.byte == b) return entry.character;
  return std::nullopt;
}

#ifndef _WIN32

inline constexpr const char* Utf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// An iconv conversion descriptor, closed with its owner.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no code page 932 converter: ") + std::strerror(errno));
    }
  }
  ~IconvHandle() { iconv_close(m_cd); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  // Converts `in` and appends it to `out`, whose characters are bytes
  // (CP932) or UTF-16 units. On an input it cannot convert it stops there;
  // returns how many bytes of `in` it converted.
  template <typename Char>
  std::size_t append(std::string_view in, std::basic_string<Char>& out) const {
    char* next = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    for (;;) {
      // Two bytes of CP932 per UTF-16 unit (two bytes) at most, one UTF-16
      // unit per byte of CP932 at most: as many characters of room as the
      // input has bytes left is always enough. The room grows with the
      // output instead, so that a conversion stopped early by a lacking
      // character costs only what it converted.
      const auto old = out.size();
      const std::size_t room = std::min(inLeft, std::max<std::size_t>(256, old));
      out.resize(old + room);
      char* outStart = reinterpret_cast<char*>(out.data() + old);
      char* outNext = outStart;
      std::size_t outLeft = room * sizeof(Char);
      const bool whole = iconv(m_cd, &next, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1);
      const int error = errno;
      out.resize(old + static_cast<std::size_t>(outNext - outStart) / sizeof(Char));
      if (whole || error == EILSEQ || error == EINVAL) break;
      if (error != E2BIG) {
        throw std::runtime_error(std::string("code page 932 conversion failed: ") + std::strerror(error));
      }
    }
    return static_cast<std::size_t>(next - in.data());
  }

 private:
  iconv_t m_cd;
};

#endif

}  // namespace tonarik::code_page_932
