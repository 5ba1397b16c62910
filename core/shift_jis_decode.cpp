// Reading code page 932 bytes back into text.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shift_jis.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#endif

namespace tonarik {
namespace {

constexpr char16_t Replacement = u'\uFFFD';

// The byte classes of code page 932. Settled here rather than left to the
// platform, because Windows reads 0x80, 0xA0 and 0xFD-0xFF as characters
// of its own and glibc refuses them: both platforms must read a file alike.
bool isSingle(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// The length of the character that starts at `at`, or 0 when no character
// of the code page can start there.
std::size_t unitLength(std::string_view bytes, std::size_t at) {
  const auto b = static_cast<unsigned char>(bytes[at]);
  if (isSingle(b)) return 1;
  if (isLead(b) && at + 1 < bytes.size() && isTrail(static_cast<unsigned char>(bytes[at + 1]))) return 2;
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
      while (end < run.size() && end - start < Chunk) end += unitLength(run, end);
      const auto part = run.substr(start, end - start);
      if (!convert(part, out.text)) {
        for (std::size_t i = 0; i < part.size();) {
          const std::size_t length = unitLength(part, i);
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
      throw std::runtime_error("code page 932 conversion failed (error " + std::to_string(GetLastError()) +
                               ")");
    }
    text.resize(old + static_cast<std::size_t>(written));
    return true;
  }
};

#else

constexpr const char* Utf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Decoder {
 public:
  Decoder() : m_cd(iconv_open(Utf16Native, "CP932")) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no code page 932 converter: ") + std::strerror(errno));
    }
  }
  ~Decoder() { iconv_close(m_cd); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // `run` holds whole characters only, so where iconv stops, an unassigned
  // code of one character stands: it becomes U+FFFD and reading goes on
  // after it.
  void appendRun(std::string_view run, DecodedText& out) const {
    std::size_t at = 0;
    while (at < run.size()) {
      const std::string_view rest = run.substr(at);
      char* next = const_cast<char*>(rest.data());
      std::size_t inLeft = rest.size();
      // Never more than one UTF-16 unit per byte.
      const auto old = out.text.size();
      out.text.resize(old + rest.size());
      char* outStart = reinterpret_cast<char*>(out.text.data() + old);
      char* outNext = outStart;
      std::size_t outLeft = rest.size() * sizeof(char16_t);
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
      const bool whole = iconv(m_cd, &next, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1);
      out.text.resize(old + static_cast<std::size_t>(outNext - outStart) / sizeof(char16_t));
      if (whole) return;
      if (errno != EILSEQ && errno != EINVAL) {
        throw std::runtime_error(std::string("code page 932 conversion failed: ") + std::strerror(errno));
      }
      at = static_cast<std::size_t>(next - run.data());
      out.text += Replacement;
      ++out.invalidSequences;
      at += unitLength(run, at);
    }
  }

 private:
  iconv_t m_cd;
};

#endif

}  // namespace

DecodedText fromCodePage932(std::string_view bytes) {
  Decoder decoder;
  DecodedText out;
  out.text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t runEnd = i;
    while (runEnd < bytes.size()) {
      const std::size_t length = unitLength(bytes, runEnd);
      if (length == 0) break;
      runEnd += length;
    }
    if (runEnd > i) decoder.appendRun(bytes.substr(i, runEnd - i), out);
    if (runEnd == bytes.size()) break;
    out.text += Replacement;
    ++out.invalidSequences;
    i = runEnd + 1;
  }
  return out;
}

std::u16string withLfLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      out += text[i];
      continue;
    }
    out += u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

DecodedText codeFileText(std::string_view bytes) {
  DecodedText decoded = fromCodePage932(bytes);
  decoded.text = withLfLineBreaks(decoded.text);
  return decoded;
}

}  // namespace tonarik
