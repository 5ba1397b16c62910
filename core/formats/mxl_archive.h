#pragma once
// A compressed MusicXML score (.mxl): a zip whose META-INF/container.xml
// names the score inside it. Built only with minizip and expat.

#include <cstddef>
#include <string>
#include <string_view>

#include "expected.h"

namespace tonarik {

struct ArchivedScore {
  std::string entry;  // its name in the zip
  std::string text;   // its XML
};

// The score inside a .mxl, or why it cannot be had; a reason about one
// entry starts with its name ("META-INF/container.xml: …").
Expected<ArchivedScore, std::u16string> ScoreOfArchive(std::string_view bytes);

// "ファイルが大きすぎます（16 MiB まで）", for a limit of whole MiB.
std::u16string TooLargeText(std::size_t limitBytes);

}  // namespace tonarik
