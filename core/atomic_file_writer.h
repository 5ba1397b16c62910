#pragma once
// Replacing a file's whole content so that a failure can never cost the old
// content: the bytes go to a temporary file beside the target, which takes
// the target's place only once all of it is written and flushed. Every
// writer of the program (code files, audio files, the command-line tool)
// goes through here.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tonarik {

// Nothing on success; otherwise the system's reason (UTF-8), with the old
// file left byte for byte as it was and no temporary file left behind.
std::optional<std::string> replaceWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tonarik
