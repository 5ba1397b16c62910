// The MML reader: the parts of a melody text, with errors by line and column.
#include "mml_reader.h"

#include <utility>

#include "mml_parser.h"
#include "text_format.h"

namespace tonarik {

Expected<std::vector<MelodyPart>, TextReadError> ReadMmlParts(std::string_view text, CancelCheck cancel) {
  auto voices = MmlParser(text, cancel).readParts();
  if (!voices) return Unexpected(voices.error());
  std::vector<MelodyPart> parts;
  parts.reserve(voices->size());
  for (MelodyVoice& voice : *voices) {
    MelodyPart part;
    part.number = static_cast<int>(parts.size()) + 1;
    part.voice = std::move(voice);
    parts.push_back(std::move(part));
  }
  return parts;
}

TextMelodyReading ReadMml(std::string_view text) {
  MmlParser parser(text);
  auto voices = parser.readParts();
  if (!voices) return Unexpected(voices.error());
  std::vector<MelodyVoice>& parts = *voices;
  MelodyVoice first = std::move(parts.front());
  if (parts.size() > 1) {
    if (parser.partStarts().empty()) {
      first.warnings.push_back(u"次の行からのパートは読みませんでした（最初のパートだけを読みます）");
    } else {
      const auto [line, column] = parser.partStarts().front();
      first.warnings.push_back(PlaceText(line, column) +
                               u"「;」から後のパートは読みませんでした（最初のパートだけを読みます）");
    }
  }
  return first;
}

}  // namespace tonarik
