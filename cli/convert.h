#pragma once
// The actions of tonarik-convert: read the input once, then list, check or
// write what was asked for.

#include <ostream>
#include <span>
#include <string>

#include "code_reader.h"
#include "options.h"

namespace tonarik::cli {

enum ExitStatus : int {
  Success = 0,
  ProblemsFound = 1,  // --check found a problem
  Failure = 2,        // a usage error, or a file that could not be read or written
};

// Carries out `options`: the asked output goes to `out`, the one-line
// messages "tonarik-convert: FILE: reason" go to `err`.
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err);

// RunConvert for each of `options.inputs`: one failing input does not stop
// the others, and the status is the worst. With -O each writes its own file
// in that folder, and a last line on `err` counts what was written and what
// failed.
int RunConvertAll(const ConvertOptions& options, std::ostream& out, std::ostream& err);

// One line per note, in UTF-8: "ファ 高音域 #あり 16分", "休 全".
std::string NotesListing(std::span<const CodeNote> notes);

// One line per entry as NotesListing writes it, a TAB, and the entry's key
// presses in order ("ミ 低音域 #なし 付点8分\t→ 3×2 *"); then "合計 N 回".
std::string KeysListing(std::span<const CodeNote> notes);

// One line per problem, "NAME:LINE:COLUMN: message", in UTF-8, written to
// `out` line by line: a code that is all problems has millions.
void WriteProblemListing(std::ostream& out, const std::string& name, std::span<const CodeProblem> problems);

}  // namespace tonarik::cli
