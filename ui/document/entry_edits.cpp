// The edits of notes as music shared by the piano roll and the edit menu.
#include "entry_edits.h"

#include "code_document.h"
#include "note_editing.h"

namespace tonarik {
namespace {

const QString NothingToEdit = QStringLiteral("音符がありません");

template <typename Edit>
std::optional<QString> EditNotes(CodeDocument& document, std::pair<int, int> entries, AfterEdit after, Edit edit) {
  const std::vector<CodeNote> notes = NotesOfEntries(document, entries);
  if (notes.empty()) return NothingToEdit;
  const auto edited = edit(notes);
  if (!edited) return QString::fromStdU16String(std::u16string(NoteEditFaultText(edited.error())));
  // Rests alone do not move: no edit, and no undo step that does nothing.
  if (*edited == notes) return std::nullopt;
  if (after == AfterEdit::SelectEdited)
    document.replaceAndSelectEntries(entries.first, entries.second, *edited);
  else
    document.replaceEntries(entries.first, entries.second, *edited);
  return std::nullopt;
}

}  // namespace

std::vector<CodeNote> NotesOfEntries(const CodeDocument& document, std::pair<int, int> entries) {
  const auto& all = document.reading().entries;
  std::vector<CodeNote> notes;
  const int first = std::max(entries.first, 0);
  const int last = std::min(entries.second, static_cast<int>(all.size()) - 1);
  for (int i = first; i <= last; ++i) notes.push_back(all[static_cast<std::size_t>(i)].note);
  return notes;
}

std::optional<QString> TransposeEntries(CodeDocument& document, std::pair<int, int> entries, int semitones,
                                        AfterEdit after) {
  return EditNotes(document, entries, after,
                   [&](const std::vector<CodeNote>& notes) { return Transpose(notes, semitones); });
}

std::optional<QString> StepEntryLengths(CodeDocument& document, std::pair<int, int> entries, int steps,
                                        AfterEdit after) {
  return EditNotes(document, entries, after,
                   [&](const std::vector<CodeNote>& notes) { return StepLength(notes, steps); });
}

}  // namespace tonarik
