#pragma once
// Reads a code text back into the notes it enters, as a phone's composer
// takes the key presses, and finds what a hand edit broke.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_note.h"

namespace tonarik {

// Positions in the text, in UTF-16 code units from 0, first and last both
// inside the range (the positions a text box's cursor uses).
struct TextRange {
  std::size_t first = 0;
  std::size_t last = 0;

  bool operator==(const TextRange&) const = default;
};

struct CodeEntry {
  CodeNote note;
  TextRange range;  // from the first character of its first token to the last of its last

  bool operator==(const CodeEntry&) const = default;
};

struct CodeProblem {
  TextRange range;
  int line = 1;    // from 1
  int column = 1;  // from 1, in characters (a surrogate pair is one)
  std::u16string message;

  bool operator==(const CodeProblem&) const = default;
};

struct CodeReading {
  std::vector<CodeEntry> entries;
  std::vector<CodeProblem> problems;

  bool operator==(const CodeReading&) const = default;
};

CodeReading ReadCode(std::u16string_view text);

}  // namespace tonarik
