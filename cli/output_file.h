#pragma once
// The files tonarik-convert writes with -o, chosen by the name's extension.
// Each kind of file is one row of the table in output_file.cpp.

#include <optional>
#include <span>
#include <string>

#include "code_note.h"
#include "options.h"

namespace tonarik::cli {

// Why `path` names no kind of file the tool can write, or nothing.
std::optional<std::string> unknownOutputKind(const std::string& path);

// Writes `notes` to `options.output` in the kind its extension names,
// through a temporary file, so a failure leaves any old file as it was.
// Nothing on success, otherwise the reason.
std::optional<std::string> writeOutputFile(const ConvertOptions& options, std::span<const CodeNote> notes);

}  // namespace tonarik::cli
