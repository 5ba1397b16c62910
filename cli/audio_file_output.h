#pragma once
// Audio files from tonarik-convert: -o FILE.wav|.flac|.ogg|.opus|.mp3, with
// the tempo and timbre of --tempo and --wave.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "code_note.h"
#include "options.h"

namespace tonarik::cli {

// Writes `notes` as the audio file --to or else its extension names, with
// `options.tone`.
std::optional<std::string> WriteAudioOutput(const std::filesystem::path& path, const ConvertOptions& options,
                                            std::span<const CodeNote> notes);

}  // namespace tonarik::cli
