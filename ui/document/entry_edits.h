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

// Entries first…last replaced by `notes` as one undo step named `name`.
void ReplaceEntries(CodeDocument& document, const QString& name, std::pair<int, int> entries,
                    const std::vector<CodeNote>& notes, AfterEdit after);

// The name of the undo step that changes the length of notes.
QString LengthStepName();

// The notes of entries first…last.
std::vector<CodeNote> NotesOfEntries(const CodeDocument& document, std::pair<int, int> entries);

}  // namespace tonarik
