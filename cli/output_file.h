#pragma once
// The files tonarik-convert writes with -o and -O, chosen by --to or by the
// name's extension. Each kind of file is one row of the table in
// output_file.cpp: the code file, the score formats, the audio formats.

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "code_note.h"
#include "code_reader.h"
#include "expected.h"
#include "options.h"

namespace tonarik::cli {

// "mid、musicxml、…", the names --to takes, and the same as a list.
std::string OutputKindNames();
std::vector<std::string> OutputKindNameList();

// "コード（.txt）、MIDI（.mid .midi）、…", for --help.
std::string OutputKindsText();

// The melody's name in a score's title and on the printed sheet: --title,
// else the input's name without its extension ("tonarik" for standard input).
std::u16string MelodyTitle(const ConvertOptions& options);

// Why the options name no kind of file the tool can write, or nothing.
std::optional<std::string> UnknownOutputKind(const ConvertOptions& options);

// The extension a file of the kind --to names gets in -O's folder (".mid").
std::string OutputExtension(const std::string& kindName);

// Whether `options.output` is a code file on the disk.
bool WritesCodeFile(const ConvertOptions& options);

// Reads notes and hands them on a block at a time as they are read; done,
// or why the file must not be written after all.
using CodeNotesSource = std::function<Expected<Done, std::string>(const CodeNotesReader::NoteBlockHandler&)>;

// The code file of the notes `read` hands on, composed and written to the
// disk as they come, so a long code is never held whole: what WriteOutput
// writes for them. When `read` fails, the old file stays as it was and
// nothing is left behind. Nothing on success, otherwise the reason.
std::optional<std::string> WriteCodeFileAsRead(const std::filesystem::path& path, const CodeNotesSource& read);

// Writes `notes` to `options.output` in the kind --to or the extension
// names: a file through a temporary file, so a failure leaves any old file
// as it was, or standard output (`out`) for "-". What a score format had to
// change goes to `err` line by line as "NAME: line". Nothing on success,
// otherwise the reason.
std::optional<std::string> WriteOutput(const ConvertOptions& options, std::span<const CodeNote> notes,
                                       std::ostream& out, std::ostream& err);

}  // namespace tonarik::cli
