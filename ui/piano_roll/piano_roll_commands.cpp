// The piano roll's commands: moving and extending the selection, the notes
// a semitone, an octave or a length step away, deleting, entering the note
// of the main window's lists, the clipboard as code, undo and redo. Each
// edit is one undo step of the code text; with nothing selected nothing
// changes and the status line says what to do.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStringView>

#include "code_document.h"
#include "code_reader.h"
#include "entry_composer.h"
#include "entry_edits.h"
#include "note_composer.h"
#include "note_tables.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"

namespace tonarik {
namespace {

const QString SelectFirst = QStringLiteral("音符を選んでください（クリック、Home、End、←、→）");
const QString NoCodeOnClipboard = QStringLiteral("クリップボードに音符のコードがありません");
const QString Copied = QStringLiteral("%1個の音符をコードとしてコピーしました");
// The undo steps of the roll's edits.
const QString DeleteStep = QStringLiteral("削除");
const QString CutStep = QStringLiteral("切り取り");
const QString ReplaceStep = QStringLiteral("音符の置き換え");
const QString InsertStep = QStringLiteral("音符の挿入");
const QString PasteStep = QStringLiteral("貼り付け");

int EntryCount(const CodeDocument& document) { return static_cast<int>(document.reading().entries.size()); }

// The note the lists show, as the reader gives notes back: no semitone on
// ミ, シ and the rest, no register on the rest.
CodeNote NoteOf(const NoteChoice& choice) {
  CodeNote note{choice.pitchIndex, choice.sharpIndex, choice.registerIndex, choice.lengthIndex};
  if (note.pitchIndex == PitchMi || note.pitchIndex == PitchTi || note.pitchIndex == PitchRest) note.sharpIndex = 0;
  if (note.pitchIndex == PitchRest) note.registerIndex = 0;
  return note;
}

}  // namespace

std::optional<std::pair<int, int>> PianoRollWindow::selectionOrAsk() {
  const auto selected = m_document.selectedEntries();
  if (selected.second < selected.first) {
    setStatus(SelectFirst);
    return std::nullopt;
  }
  return selected;
}

void PianoRollWindow::moveTo(int entry, bool extend) {
  if (EntryCount(m_document) == 0) return;
  m_view->selectEntry(entry < 0 ? EntryCount(m_document) - 1 : entry, extend);
  setStatus(QString());
}

void PianoRollWindow::step(int by, bool extend) {
  if (EntryCount(m_document) == 0) return;
  const int focus = m_view->focusEntry();
  // Nothing selected: the first step takes the first or the last entry.
  const int target = focus < 0 ? (by > 0 ? 0 : EntryCount(m_document) - 1) : focus + by;
  m_view->selectEntry(target, extend);
  setStatus(QString());
  audition();
}

void PianoRollWindow::transpose(int semitones) {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  const auto refused = TransposeEntries(m_document, *selected, semitones, AfterEdit::SelectEdited);
  setStatus(refused.value_or(QString()));
  if (!refused) audition();
}

void PianoRollWindow::stepLength(int steps) {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  const auto refused = StepEntryLengths(m_document, *selected, steps, AfterEdit::SelectEdited);
  setStatus(refused.value_or(QString()));
  if (!refused) audition();
}

void PianoRollWindow::dragPitch(int first, int last, int rows) {
  const auto refused = TransposeEntries(m_document, {first, last}, rows, AfterEdit::SelectEdited);
  setStatus(refused.value_or(QString()));
  if (!refused) audition();
}

void PianoRollWindow::dragLength(int entry, std::int16_t lengthIndex) {
  std::vector<CodeNote> notes = NotesOfEntries(m_document, {entry, entry});
  if (notes.empty()) return;
  notes.front().lengthIndex = lengthIndex;
  ReplaceEntries(m_document, LengthStepName(), {entry, entry}, notes, AfterEdit::SelectEdited);
  setStatus(QString());
  auditionEntry(entry);
}

void PianoRollWindow::deleteSelection() { deleteAs(DeleteStep); }

void PianoRollWindow::deleteAs(const QString& name) {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  m_document.edit(name, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(selected->first, selected->second, {});
    // The entry that took the place of the deleted ones, else the one before.
    const int left = EntryCount(m_document) - (selected->second - selected->first + 1);
    if (left > 0) {
      const int next = std::min(selected->first, left - 1);
      edit.selectEntries(next, next);
    }
  });
  setStatus(QString());
}

void PianoRollWindow::replaceWithPalette() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  const NoteChoice choice = m_palette();
  const NoteEntry entry = ComposeNote(choice, 0, true, NoLastPitch);
  if (entry.pieces.empty()) {
    setStatus(QString::fromStdU16String(entry.status));
    return;
  }
  m_document.edit(ReplaceStep, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(selected->first, selected->second, {NoteOf(choice)});
    edit.selectEntries(selected->first, selected->first);
  });
  setStatus(QString::fromStdU16String(entry.status));
}

bool PianoRollWindow::insertAfterSelection(const QString& name, std::vector<CodeNote> notes) {
  const auto selected = m_document.selectedEntries();
  int at = 0;
  if (selected.second >= selected.first)
    at = selected.second + 1;
  else if (EntryCount(m_document) > 0) {
    setStatus(SelectFirst);
    return false;
  }
  const int inserted = static_cast<int>(notes.size());
  m_document.edit(name, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(at, at - 1, notes);
    edit.selectEntries(at, at + inserted - 1);
  });
  return true;
}

void PianoRollWindow::insertPalette() {
  const NoteChoice choice = m_palette();
  const NoteEntry entry = ComposeNote(choice, 0, true, NoLastPitch);
  if (entry.pieces.empty()) {
    setStatus(QString::fromStdU16String(entry.status));
    return;
  }
  if (insertAfterSelection(InsertStep, {NoteOf(choice)})) setStatus(QString::fromStdU16String(entry.status));
}

void PianoRollWindow::copySelection() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  const std::vector<CodeNote> notes = NotesOfEntries(m_document, *selected);
  QGuiApplication::clipboard()->setText(QString::fromStdU16String(ComposeEntries(notes, true, NoLastPitch).text));
  setStatus(Copied.arg(notes.size()));
}

void PianoRollWindow::cutSelection() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  copySelection();
  deleteAs(CutStep);
}

void PianoRollWindow::paste() {
  const QString text = QGuiApplication::clipboard()->text();
  const QStringView view(text);
  const CodeReading reading = ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
  if (reading.entries.empty()) {
    setStatus(NoCodeOnClipboard);
    return;
  }
  std::vector<CodeNote> notes;
  notes.reserve(reading.entries.size());
  for (const CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  if (insertAfterSelection(PasteStep, std::move(notes))) setStatus(QString());
}

void PianoRollWindow::selectAll() {
  if (EntryCount(m_document) == 0) return;
  m_view->selectEntry(0, false);
  m_view->selectEntry(EntryCount(m_document) - 1, true);
  setStatus(QString());
}

void PianoRollWindow::undo() {
  m_document.undo();
  setStatus(QString());
}

void PianoRollWindow::redo() {
  m_document.redo();
  setStatus(QString());
}

}  // namespace tonarik
