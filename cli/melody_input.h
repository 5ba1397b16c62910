#pragma once
// tonarik-convert's melody inputs: a MIDI, MML, RTTTL, MusicXML or ABC file
// or a recording brought in through the core's import, so that every output
// works on its notes as on a code file's.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "melody_import.h"
#include "options.h"

namespace tonarik::cli {

// The format --from or the input's extension names, if any.
std::optional<InputFormat> NamedInputFormat(const ConvertOptions& options);

// The most bytes read of an input of `format`: none for a recording in a
// regular file, which is decoded from it and bounded by its ten minutes;
// MaxRecordingFileBytes for one read whole.
std::uintmax_t InputByteLimit(const ConvertOptions& options, InputFormat format);

// Whether the input is a recording in a regular file, which is then decoded
// from the file as it is analysed: only its first block is read before, for
// its format. A recording from standard input or a FIFO is read whole.
bool RecordingReadFromFile(const ConvertOptions& options, InputFormat format);

// --from when given, else as the window takes a file (InputFormatOf: by the
// extension, else by the bytes). Else, or when bytes given as code are no
// code, the one line that says what the input seems to be.
Expected<InputFormat, std::u16string> InputFormatOf(const ConvertOptions& options, std::string_view bytes);

// The melody in `bytes` (the first block alone of a recording
// RecordingReadFromFile reads from its file), read from `options.input`, with the fitting's report on `err` line by
// line as "NAME: line". Nothing when it cannot be read; the reason is then
// on `err`, as "NAME:LINE:COLUMN: message" for a text melody and
// "tonarik-convert: NAME: reason" otherwise.
std::optional<ImportedMelody> ImportInputMelody(const ConvertOptions& options, MelodyFormat format,
                                                const std::string& bytes, std::ostream& err);

// --list: the tracks, parts or tunes of the melody in `bytes` with notes,
// one line each on `out` (ChoiceListLine), the proposed one marked; a file
// of one melody is said on `err`. False, with the reason on `err`, when the
// file cannot be read or is a code file.
bool ListInputChoices(const ConvertOptions& options, InputFormat format, const std::string& bytes, std::ostream& out,
                      std::ostream& err);

}  // namespace tonarik::cli
