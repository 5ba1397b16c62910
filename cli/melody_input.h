#pragma once
// tonarik-convert's melody inputs: a MIDI, MML or RTTTL file read, fitted to
// the phone and turned into code, so that every output works on it as on a
// code file.

#include <optional>
#include <ostream>
#include <string>

#include "options.h"

namespace tonarik::cli {

// --from when given, else by the extension (.mid .midi .mml .rtttl), else a
// code file.
InputFormat inputFormatOf(const ConvertOptions& options);

struct ImportedMelody {
  std::u16string code;
  double tempoBpm = 120;  // the tempo found in the file
};

// The code of the melody in `options.input`, with the fitting's report on
// `err` line by line as "NAME: line". Nothing when it cannot be read; the
// reason is then on `err`, as "NAME:LINE:COLUMN: message" for a text melody
// and "tonarik-convert: NAME: reason" otherwise.
std::optional<ImportedMelody> importedCode(const ConvertOptions& options, InputFormat format, std::ostream& err);

}  // namespace tonarik::cli
