// Deciding the encoding of a code text's bytes from the bytes alone.
#include "text_encoding.h"

#include <algorithm>

#include "shift_jis.h"
#include "utf16.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";
// The characters every composed code has, besides digits and stars.
constexpr std::u16string_view CodeCharacters = u"\u3000×→";
constexpr char16_t Replacement = u'\uFFFD';

bool HoldsCodeCharacters(std::u16string_view text) {
  return text.find_first_of(CodeCharacters) != std::u16string_view::npos;
}

// Valid UTF-8 that holds a code character. Checked without decoding, and
// given up at the first ill-formed sequence, so a long file in another
// encoding costs a few bytes' reading. In well-formed UTF-8 a character's
// bytes are found only where it stands, so its bytes are looked for as they are.
bool CodeInUtf8(std::string_view bytes) {
  if (!IsWellFormedUtf8(bytes)) return false;
  for (const std::string_view character : {"\xE3\x80\x80", "\xC3\x97", "\xE2\x86\x92"})  // U+3000, ×, →
    if (bytes.find(character) != std::string_view::npos) return true;
  return false;
}

// Decoded only when the bytes hold a code character as code page 932: UTF-8
// code seldom does.
bool PlausibleCodePage932(std::string_view bytes) {
  if (!CodePage932Holds(bytes, CodeCharacters)) return false;
  const Expected<DecodedText, std::string> text = FromCodePage932(bytes);
  return text && text->invalidSequences == 0 && HoldsCodeCharacters(text->text);
}

DecodedText FromUtf16(std::string_view bytes, bool bigEndian) {
  DecodedText decoded;
  decoded.text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    decoded.text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  // A lone surrogate half, or a byte left over, is one fault each.
  for (std::size_t i = 0; i < decoded.text.size(); ++i) {
    char16_t& c = decoded.text[i];
    if (IsHighSurrogate(c) && i + 1 < decoded.text.size() && IsLowSurrogate(decoded.text[i + 1])) {
      ++i;
    } else if (IsSurrogate(c)) {
      c = Replacement;
      ++decoded.invalidSequences;
    }
  }
  if (bytes.size() % 2 != 0) {
    decoded.text += Replacement;
    ++decoded.invalidSequences;
  }
  return decoded;
}

}  // namespace

EncodingChoice ChooseTextEncoding(std::string_view bytes, TextEncoding otherwise) {
  if (bytes.starts_with(Utf8Mark)) return {TextEncoding::Utf8, Utf8Mark.size(), false};
  if (bytes.starts_with(Utf16LittleEndianMark)) return {TextEncoding::Utf16LittleEndian, 2, false};
  if (bytes.starts_with(Utf16BigEndianMark)) return {TextEncoding::Utf16BigEndian, 2, false};
  if (otherwise != TextEncoding::Utf8) {
    if (CodeInUtf8(bytes) && !PlausibleCodePage932(bytes)) return {TextEncoding::Utf8, 0, true};
  }
  return {otherwise, 0, false};
}

Expected<DecodedText, std::string> DecodeText(std::string_view bytes, const EncodingChoice& choice) {
  bytes.remove_prefix(std::min(choice.byteOrderMark, bytes.size()));
  switch (choice.encoding) {
    case TextEncoding::Utf8:
      return FromUtf8(bytes);
    case TextEncoding::Utf16LittleEndian:
      return FromUtf16(bytes, false);
    case TextEncoding::Utf16BigEndian:
      return FromUtf16(bytes, true);
    case TextEncoding::CodePage932:
      break;
  }
  return FromCodePage932(bytes);
}

}  // namespace tonarik
