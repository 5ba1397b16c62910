#include "melody_import.h"

#include <array>
#include <utility>

#include "shift_jis.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr std::array<std::pair<std::string_view, MelodyFormat>, 4> Extensions = {{
    {".mid", MelodyFormat::Midi},
    {".midi", MelodyFormat::Midi},
    {".mml", MelodyFormat::Mml},
    {".rtttl", MelodyFormat::Rtttl},
}};

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (asciiLower(text[i]) != end[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<MelodyFormat> MelodyFormatOfFileName(std::string_view fileName) {
  for (const auto& [extension, format] : Extensions)
    if (endsWithIgnoringCase(fileName, extension)) return format;
  return std::nullopt;
}

std::string MelodyTextAsUtf8(std::string_view bytes) {
  if (fromUtf8(bytes).invalidSequences == 0) return std::string(bytes);
  return toUtf8(fromCodePage932(bytes).text);
}

std::u16string TextReadErrorLine(const TextReadError& error) {
  return positionText(error.line, error.column) + error.message;
}

}  // namespace tonarik
