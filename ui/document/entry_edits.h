#pragma once
// The edits of notes as music that both the piano roll and the 編集 menu
// make on the code document: each changes entries first…last as one undo
// step, or nothing, and then says why.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "code_note.h"

namespace tonarik {

class CodeDocument;

// Whether the entries edited are selected in the text afterwards.
enum class AfterEdit { KeepCursor, SelectEdited };

// The entries first…last a semitone count higher (lower when negative);
// rests stay. The status sentence when nothing changed, else nothing.
std::optional<QString> TransposeEntries(CodeDocument& document, std::pair<int, int> entries, int semitones,
                                        AfterEdit after);

// The entries first…last `steps` of the eight lengths longer (shorter when
// negative). The status sentence when nothing changed, else nothing.
std::optional<QString> StepEntryLengths(CodeDocument& document, std::pair<int, int> entries, int steps,
                                        AfterEdit after);

// The notes of entries first…last.
std::vector<CodeNote> NotesOfEntries(const CodeDocument& document, std::pair<int, int> entries);

}  // namespace tonarik
