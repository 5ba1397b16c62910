// UTF-8 to and from UTF-16, for the tool's input and output.
#include "utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utf16.h"

namespace tonarik {
namespace {

constexpr char32_t Replacement = U'\uFFFD';

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every byte that is no continuation byte (10xxxxxx) starts a character,
// and one of 11110xxx starts two units. Counted eight bytes at a time in a
// word: bit 7 of each byte, with bit 6 (continuation) or bits 6-4 (four
// bytes) shifted onto it, and those bits summed by one multiplication (a
// population count is a library call without newer processors' instructions).
std::size_t Utf8UnitCount(std::string_view bytes) {
  constexpr std::uint64_t HighBits = 0x8080808080808080;
  constexpr std::uint64_t EachByte = 0x0101010101010101;
  const auto sum = [](std::uint64_t bits) { return static_cast<std::size_t>(((bits >> 7) * EachByte) >> 56); };
  std::size_t units = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    const std::uint64_t continuation = word & ~(word << 1) & HighBits;
    const std::uint64_t fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & HighBits;
    units += 8 - sum(continuation) + sum(fourByteLead);
  }
  for (; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    units += (b < 0x80 || b >= 0xC0) + (b >= 0xF0);
  }
  return units;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00), out);
      ++i;
    } else if (IsSurrogate(c)) {
      AppendUtf8(Replacement, out);
    } else {
      AppendUtf8(c, out);
    }
  }
  return out;
}

DecodedText FromUtf8(std::string_view bytes) {
  DecodedText out;
  // As many units as characters start (two for one past U+FFFF): room for
  // exactly the text of valid UTF-8, not for a unit per byte.
  std::size_t units = Utf8UnitCount(bytes);
  // Written through a pointer into room sized once: an append per unit
  // would check the room every time. Only a stray continuation byte, which
  // starts no character, needs a unit the count left out.
  out.text.resize(units);
  char16_t* next = out.text.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      *next++ = static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // Most of a Japanese text: a whole three-byte sequence whose second
    // byte may be any continuation (not after E0 or ED).
    if (b >= 0xE1 && b != 0xED && b <= 0xEF && i + 2 < bytes.size()) {
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      const auto third = static_cast<unsigned char>(bytes[i + 2]);
      if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
        *next++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
        i += 3;
        continue;
      }
    }
    // The lead byte gives the length and the range of the second byte, so
    // overlong forms, surrogates and values past U+10FFFF are refused.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t taken = 1;
    bool whole = length != 0;
    while (whole && taken < length) {
      if (i + taken >= bytes.size()) {
        whole = false;
        break;
      }
      const auto next = static_cast<unsigned char>(bytes[i + taken]);
      const bool inRange = taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
      if (!inRange) {
        whole = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
      ++taken;
    }
    if (whole && c > 0xFFFF) {
      c -= 0x10000;
      *next++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *next++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else if (whole) {
      *next++ = static_cast<char16_t>(c);
    } else {
      if (b < 0xC0) {
        const std::size_t written = static_cast<std::size_t>(next - out.text.data());
        out.text.resize(out.text.size() + 1);
        next = out.text.data() + written;
      }
      *next++ = static_cast<char16_t>(Replacement);
      ++out.invalidSequences;
    }
    i += taken;
  }
  out.text.resize(static_cast<std::size_t>(next - out.text.data()));
  return out;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  constexpr std::uint64_t HighBits = 0x8080808080808080;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Eight ASCII bytes at a time: most of a code is digits and stars.
    if (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, sizeof word);
      if ((word & HighBits) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = data[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length and the range of the second byte, as
    // in FromUtf8: no overlong forms, surrogates or values past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < length || data[i + 1] < low || data[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((data[i + k] & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace tonarik
