// Writing text as code page 932 bytes.
#include "shift_jis.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "code_page_932.h"
#include "utf16.h"

namespace tonarik {
namespace {

using namespace code_page_932;

constexpr char Substitute = '?';

// No character of code page 932 takes more than two bytes.
constexpr std::size_t MaxBytesPerUnit = 2;

#ifdef _WIN32

class Converter {
 public:
  // Whole runs at a time; the limit keeps the length within an int.
  void appendRun(std::u16string_view run, std::string& out) const {
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    for (std::size_t start = 0; start < run.size(); start += Chunk) {
      const auto part = run.substr(start, Chunk);
      const auto old = out.size();
      out.resize(old + part.size() * MaxBytesPerUnit);
      // No best fit: a character the code page lacks becomes "?", as on
      // every other platform, instead of a look-alike.
      BOOL usedDefault = FALSE;
      const int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(part.data()),
                                              static_cast<int>(part.size()), out.data() + old,
                                              static_cast<int>(part.size() * MaxBytesPerUnit), "?", &usedDefault);
      if (written <= 0) {
        throw std::runtime_error("code page 932 conversion failed (error " + std::to_string(GetLastError()) + ")");
      }
      out.resize(old + static_cast<std::size_t>(written));
    }
  }
};

#else

// Every character of the Basic Multilingual Plane with its bytes in code
// page 932: a single byte, a lead byte in the high half and its trail byte
// in the low one, or Lacking. Built once, from the system's converter
// reading every code of the code page back, so that a character is written
// only as bytes that read back as itself: glibc would also write a few
// characters the code page lacks as look-alikes (¥ as the backslash byte,
// 〜 as ～, − as －), which Windows does not do without best fit. Then each
// character costs one look-up, the lacking ones too.
class EncodeTable {
 public:
  static constexpr std::uint16_t Lacking = 0xFFFF;

  EncodeTable() {
    m_codes.fill(Lacking);
    // Every code of the code page in one run: the single bytes, then each
    // lead byte with each trail byte.
    std::vector<std::uint16_t> codes;
    std::string run;
    for (int b = 0; b < 0x100; ++b) {
      if (!IsSingleByte(static_cast<unsigned char>(b))) continue;
      codes.push_back(static_cast<std::uint16_t>(b));
      run += static_cast<char>(b);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        codes.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
        run += static_cast<char>(lead);
        run += static_cast<char>(trail);
      }
    }
    // Read back; an unassigned code stops the converter and is passed over.
    const IconvHandle decode(Utf16Native, "CP932");
    const IconvHandle encode("CP932", Utf16Native);
    std::vector<int> readers(m_codes.size(), 0);
    std::size_t at = 0;
    std::size_t code = 0;
    std::u16string units;
    while (code < codes.size()) {
      units.clear();
      const std::size_t converted = decode.append(std::string_view(run).substr(at), units);
      // One UTF-16 unit for each code read, in order.
      std::size_t consumed = 0;
      for (const char16_t unit : units) {
        const std::uint16_t bytes = codes[code++];
        consumed += bytes > 0xFF ? 2 : 1;
        if (m_codes[unit] == Lacking) m_codes[unit] = bytes;
        ++readers[unit];
      }
      if (consumed != converted) throw std::runtime_error("code page 932 converter out of step");
      at += converted;
      if (code < codes.size()) {
        at += codes[code] > 0xFF ? 2 : 1;
        ++code;
      }
    }
    // A character that several codes read as is written as the converter
    // writes it (NEC and IBM duplicates).
    for (std::size_t unit = 0; unit < readers.size(); ++unit) {
      if (readers[unit] < 2) continue;
      const char16_t one = static_cast<char16_t>(unit);
      std::string bytes;
      if (encode.append(std::string_view(reinterpret_cast<const char*>(&one), sizeof one), bytes) == sizeof one &&
          (bytes.size() == 1 || bytes.size() == 2))
        m_codes[unit] = bytes.size() == 1 ? static_cast<unsigned char>(bytes[0])
                                          : static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                                       static_cast<unsigned char>(bytes[1]));
    }
  }

  std::uint16_t operator[](char16_t c) const { return m_codes[c]; }

 private:
  std::array<std::uint16_t, 0x10000> m_codes;
};

// What every composed code is made of, with its bytes: ASCII as itself,
// U+3000, "×" and "→". These are settled here, so that converting a
// composed code or a text of nothing else never builds the table above (a
// read-back of the whole code page through the system's converter, the
// larger part of a short conversion's time and memory). Each reads back as
// itself, as the table would have it.
constexpr std::uint16_t NotCommon = 0xFFFE;
std::uint16_t CommonCode(char16_t c) {
  if (c < 0x80) return c;
  switch (c) {
    case u'\u3000':
      return 0x8140;
    case u'×':
      return 0x817E;
    case u'→':
      return 0x81A8;
    default:
      return NotCommon;
  }
}

// Built at the first conversion that needs it; a system without the
// converter fails each such conversion with the reason, and tries again at
// the next one.
const EncodeTable& SharedEncodeTable() {
  static std::mutex building;
  static std::unique_ptr<const EncodeTable> table;
  const std::lock_guard lock(building);
  if (!table) table = std::make_unique<const EncodeTable>();
  return *table;
}

#endif

}  // namespace

// Code page 932 has nothing outside the Basic Multilingual Plane, so the
// surrogates are settled here, the same way on every platform, and the
// platform converter only ever sees whole BMP characters.
Expected<Done, std::string> AppendCodePage932(std::u16string_view text, std::string& out) try {
#ifdef _WIN32
  Converter converter;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t runEnd = i;
    while (runEnd < text.size() && !IsSurrogate(text[runEnd]) && !WindowsOnlyByteOf(text[runEnd])) ++runEnd;
    if (runEnd > i) converter.appendRun(text.substr(i, runEnd - i), out);
    if (runEnd == text.size()) break;
    if (const auto byte = WindowsOnlyByteOf(text[runEnd])) {
      out += *byte;
      i = runEnd + 1;
      continue;
    }
    out += Substitute;
    const bool pair = IsHighSurrogate(text[runEnd]) && runEnd + 1 < text.size() && IsLowSurrogate(text[runEnd + 1]);
    i = runEnd + (pair ? 2 : 1);
  }
#else
  const EncodeTable* table = nullptr;
  const std::size_t start = out.size();
  out.resize(start + text.size() * MaxBytesPerUnit);
  char* next = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    std::uint16_t code = CommonCode(c);
    if (code == NotCommon) {
      if (!table) table = &SharedEncodeTable();
      code = (*table)[c];
    }
    if (code <= 0xFF) {
      *next++ = static_cast<char>(code);
    } else if (code != EncodeTable::Lacking) {
      *next++ = static_cast<char>(code >> 8);
      *next++ = static_cast<char>(code & 0xFF);
    } else if (const auto byte = WindowsOnlyByteOf(c)) {
      *next++ = *byte;
    } else {
      *next++ = Substitute;
      if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
#endif
  return Done{};
} catch (const std::runtime_error& error) {
  // The converter's reason: none on this system, or a failure of its own.
  return Unexpected(std::string(error.what()));
}

Expected<std::string, std::string> ToCodePage932(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * MaxBytesPerUnit);
  if (auto failure = AppendCodePage932(text, out); !failure) return Unexpected(failure.error());
  return out;
}

}  // namespace tonarik
