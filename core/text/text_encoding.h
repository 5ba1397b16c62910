#pragma once
// Which encoding the bytes of a code text are in, decided from the bytes
// alone, for the window and the tool alike.

#include <cstddef>
#include <string>
#include <string_view>

#include "decoded_text.h"
#include "expected.h"

namespace tonarik {

enum class TextEncoding { CodePage932, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct EncodingChoice {
  TextEncoding encoding = TextEncoding::CodePage932;
  std::size_t byteOrderMark = 0;  // bytes of the mark at the start; 0 when there is none
  bool fromContent = false;       // no mark: the content said UTF-8 (worth a note to the user)

  bool operator==(const EncodingChoice&) const = default;
};

// A byte-order mark (UTF-8, UTF-16 little or big endian) decides. Without
// one, text that is valid UTF-8 and holds the code's own characters
// (U+3000, ×, →) but is no plausible code page 932 is UTF-8; anything else
// is `otherwise`. Plausible code page 932 reads without a fault and holds
// those characters itself.
EncodingChoice ChooseTextEncoding(std::string_view bytes, TextEncoding otherwise = TextEncoding::CodePage932);

// The bytes as text in the chosen encoding, the byte-order mark left out.
// Fails, as FromCodePage932 does, when code page 932 is chosen and the
// system has no converter for it.
Expected<DecodedText, std::string> DecodeText(std::string_view bytes, const EncodingChoice& choice);

}  // namespace tonarik
