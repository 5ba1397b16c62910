#pragma once
// The score formats' writers and what the tool needs to know of each; their
// names and extensions are the rows of ScoreFormats in file_formats.h.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "expected.h"
#include "file_formats.h"
#include "score_writing.h"

namespace tonarik {

// The name --to takes: "mid", "musicxml", "mxl", "rtttl", "imy", "mml", "abc".
std::string_view ScoreFormatToolName(ScoreFormat format);

// By that name, or by any of the format's extensions without the dot, in any case.
std::optional<ScoreFormat> ScoreFormatNamed(std::string_view name);

// Whether the file is bytes rather than text, which a terminal would garble.
bool IsBinaryScoreFormat(ScoreFormat format);

// Whether this build writes the format: .mxl needs the zip library.
bool CanWriteScoreFormat(ScoreFormat format);

// The melody written in `format`; fails only where this build cannot write
// the format, with the reason in Japanese.
Expected<ScoreFile, std::string> WriteScore(ScoreFormat format, std::span<const CodeNote> notes,
                                            const ScoreSettings& settings);

}  // namespace tonarik
