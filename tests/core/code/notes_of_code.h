#pragma once
// Notes written as code in a test, as a user reads them in the text box.

#include <string_view>
#include <vector>

#include "code_reader.h"

namespace tonarik {

inline std::vector<CodeNote> NotesOfCode(std::u16string_view code) {
  std::vector<CodeNote> notes;
  for (const CodeEntry& entry : ReadCode(code).entries) notes.push_back(entry.note);
  return notes;
}

}  // namespace tonarik
