#pragma once
// What the program answers on its command line before any window opens:
// --help and --version, so that a terminal user (and the man page, made
// from this help) learn what it is without a display.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonarik {

// The text to print and end with for --help, -h or --version as the only
// argument; nothing for any other command line, which Qt then reads (its
// -platform and the like), leaving the file to open.
std::optional<std::string> ProgramCommandLineAnswer(const std::vector<std::string_view>& arguments);

}  // namespace tonarik
