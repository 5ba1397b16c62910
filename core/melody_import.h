#pragma once
// What the window and the command-line tool share when they bring in a
// melody file: its format by name, its text as the readers take it, and the
// reader's error as one line.

#include <optional>
#include <string>
#include <string_view>

#include "text_melody_reading.h"

namespace tonarik {

enum class MelodyFormat { Midi, Mml, Rtttl };

// By the extension, of any case: .mid and .midi, .mml, .rtttl. A .txt may be
// anything, so it names no format here.
std::optional<MelodyFormat> MelodyFormatOfFileName(std::string_view fileName);

// A text melody's bytes as the readers take them: UTF-8 as it is, and a file
// that is no valid UTF-8 read as code page 932, the other encoding a
// Japanese text file is saved in. Throws std::runtime_error when the system
// has no converter for the code page.
std::string MelodyTextAsUtf8(std::string_view bytes);

// "3行5列: <message>".
std::u16string TextReadErrorLine(const TextReadError& error);

}  // namespace tonarik
