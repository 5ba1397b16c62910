// The edits of notes as music shared by the piano roll and the edit menu.
#include "entry_edits.h"

#include "code_document.h"
#include "note_editing.h"

namespace tonarik {
namespace {

const QString NothingToEdit = QStringLiteral("音符がありません");
// The undo steps, named as the 編集 menu names its commands.
const QString RaiseStep = QStringLiteral("半音上げる");
const QString LowerStep = QStringLiteral("半音下げる");
const QString OctaveUpStep = QStringLiteral("1オクターブ上げる");
const QString OctaveDownStep = QStringLiteral("1オクターブ下げる");
const QString PitchStep = QStringLiteral("音の高さを変える");
const QString LengthStep = QStringLiteral("長さを変える");

QString TranspositionStep(int semitones) {
  switch (semitones) {
    case 1:
      return RaiseStep;
    case -1:
      return LowerStep;
    case 12:
      return OctaveUpStep;
    case -12:
      return OctaveDownStep;
    default:
      return PitchStep;
  }
}

template <typename Edit>
std::optional<QString> EditNotes(CodeDocument& document, std::pair<int, int> entries, AfterEdit after,
                                 const QString& name, Edit edit) {
  const std::vector<CodeNote> notes = NotesOfEntries(document, entries);
  if (notes.empty()) return NothingToEdit;
  const auto edited = edit(notes);
  if (!edited) return QString::fromStdU16String(std::u16string(NoteEditFaultText(edited.error())));
  // Rests alone do not move: no edit, and no undo step that does nothing.
  if (*edited == notes) return std::nullopt;
  ReplaceEntries(document, name, entries, *edited, after);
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
  return EditNotes(document, entries, after, TranspositionStep(semitones),
                   [&](const std::vector<CodeNote>& notes) { return Transpose(notes, semitones); });
}

std::optional<QString> StepEntryLengths(CodeDocument& document, std::pair<int, int> entries, int steps,
                                        AfterEdit after) {
  return EditNotes(document, entries, after, LengthStep,
                   [&](const std::vector<CodeNote>& notes) { return StepLength(notes, steps); });
}

void ReplaceEntries(CodeDocument& document, const QString& name, std::pair<int, int> entries,
                    const std::vector<CodeNote>& notes, AfterEdit after) {
  document.edit(name, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(entries.first, entries.second, notes);
    const int first = std::max(entries.first, 0);
    if (after == AfterEdit::SelectEdited) edit.selectEntries(first, first + static_cast<int>(notes.size()) - 1);
  });
}

QString LengthStepName() { return LengthStep; }

}  // namespace tonarik
