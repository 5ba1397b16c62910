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

// What a lead byte says of its sequence: its length (0: the byte starts
// none), the range of the second byte, so that overlong forms, surrogates
// and values past U+10FFFF are refused, and the lead's own bits of the value.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t bits = 0;
};

constexpr Utf8Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF, char32_t{b} & 0x1F};
  if (b >= 0xE0 && b <= 0xEF)
    return {3, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80), static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF),
            char32_t{b} & 0x0F};
  if (b >= 0xF0 && b <= 0xF4)
    return {4, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80), static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF),
            char32_t{b} & 0x07};
  return {};
}

// Most of a Japanese text: a whole three-byte sequence whose second byte may
// be any continuation (a lead other than E0 and ED). Its unit, or 0.
inline char16_t CommonThreeByteAt(std::string_view bytes, std::size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0xE1 || b == 0xED || b > 0xEF || i + 2 >= bytes.size()) return 0;
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  const auto third = static_cast<unsigned char>(bytes[i + 2]);
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
  return static_cast<char16_t>(((b & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
}

// The sequence that starts at `i`: the bytes it takes, and its value when
// it is whole. A malformed one takes its lead and the continuations that
// fitted, so reading goes on at the first byte that did not.
struct Utf8Sequence {
  std::size_t taken = 1;
  bool whole = false;
  char32_t value = 0;
};

inline Utf8Sequence SequenceAt(std::string_view bytes, std::size_t i) {
  const Utf8Lead lead = LeadOf(static_cast<unsigned char>(bytes[i]));
  Utf8Sequence sequence{1, lead.length != 0, lead.bits};
  for (; sequence.whole && sequence.taken < lead.length; ++sequence.taken) {
    if (i + sequence.taken >= bytes.size()) return {sequence.taken, false, 0};
    const auto next = static_cast<unsigned char>(bytes[i + sequence.taken]);
    const bool inRange = sequence.taken == 1 ? (next >= lead.low && next <= lead.high) : (next & 0xC0) == 0x80;
    if (!inRange) return {sequence.taken, false, 0};
    sequence.value = (sequence.value << 6) | (next & 0x3F);
  }
  return sequence;
}

// A code point as one unit or a surrogate pair at `next`; the place after it.
inline char16_t* WriteUtf16(char32_t c, char16_t* next) {
  if (c <= 0xFFFF) {
    *next++ = static_cast<char16_t>(c);
    return next;
  }
  c -= 0x10000;
  *next++ = static_cast<char16_t>(0xD800 + (c >> 10));
  *next++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return next;
}

// U+FFFD for a malformed sequence, counted. Only a stray continuation byte
// (`lead` below C0), which starts no character, needs a unit the count of
// units left out: the room grows by one for it.
char16_t* WriteReplacement(DecodedText& out, char16_t* next, unsigned char lead) {
  if (lead < 0xC0) {
    const std::size_t written = static_cast<std::size_t>(next - out.text.data());
    out.text.resize(out.text.size() + 1);
    next = out.text.data() + written;
  }
  *next++ = static_cast<char16_t>(Replacement);
  ++out.invalidSequences;
  return next;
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
  out.text.resize(Utf8UnitCount(bytes));
  // Written through a pointer into room sized once: an append per unit
  // would check the room every time.
  char16_t* next = out.text.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      *next++ = static_cast<char16_t>(b);
      ++i;
    } else if (const char16_t common = CommonThreeByteAt(bytes, i)) {
      *next++ = common;
      i += 3;
    } else {
      const Utf8Sequence sequence = SequenceAt(bytes, i);
      next = sequence.whole ? WriteUtf16(sequence.value, next) : WriteReplacement(out, next, b);
      i += sequence.taken;
    }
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
    // The lead byte's rule, as FromUtf8 reads it.
    const Utf8Lead lead = LeadOf(b);
    if (lead.length == 0) return false;
    if (size - i < lead.length || data[i + 1] < lead.low || data[i + 1] > lead.high) return false;
    for (std::size_t k = 2; k < lead.length; ++k)
      if ((data[i + k] & 0xC0) != 0x80) return false;
    i += lead.length;
  }
  return true;
}

}  // namespace tonarik
