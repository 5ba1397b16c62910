// The roll's commands that work as a musician does: a note split in two and
// neighbours joined, notes entered with the phone's own digit keys and #,
// the note touched heard, and the selection played or looped. Each edit is
// one undo step of the code text; what is refused the status line says.
#include <QAction>
#include <algorithm>
#include <vector>

#include "code_document.h"
#include "entry_edits.h"
#include "note_editing.h"
#include "note_values.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"

namespace tonarik {
namespace {

const QString SelectOneToSplit = QStringLiteral("分ける音符を1つ選んでください");
// The undo steps' names, as the 編集 menu shows them (元に戻す: 音符を分ける).
const QString SplitStep = QStringLiteral("音符を分ける");
const QString JoinStep = QStringLiteral("音符をつなぐ");
const QString DigitStep = QStringLiteral("音符の入力");
const QString SharpStep = QStringLiteral("#");

QString FaultText(NoteEditFault fault) { return QString::fromStdU16String(std::u16string(NoteEditFaultText(fault))); }

int EntryCount(const CodeDocument& document) { return static_cast<int>(document.reading().entries.size()); }

}  // namespace

void PianoRollWindow::split() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  if (selected->first != selected->second) {
    setStatus(SelectOneToSplit);
    return;
  }
  const auto parts = SplitNote(NotesOfEntries(m_document, *selected).front());
  if (!parts) {
    setStatus(FaultText(parts.error()));
    return;
  }
  // The second part selected, where the next fix of a transcription usually is.
  m_document.edit(SplitStep, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(selected->first, selected->first, *parts);
    edit.selectEntries(selected->first + 1, selected->first + 1);
  });
  setStatus(QString());
  audition();
}

void PianoRollWindow::splitAt(int entry, int sixteenths) {
  const std::vector<CodeNote> notes = NotesOfEntries(m_document, {entry, entry});
  if (notes.empty()) return;
  const auto parts = SplitNoteAt(notes.front(), sixteenths);
  if (!parts) {
    m_view->selectEntry(entry, false);
    setStatus(FaultText(parts.error()));
    return;
  }
  // The part after the place clicked selected, where the pointer is.
  m_document.edit(SplitStep, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(entry, entry, *parts);
    edit.selectEntries(entry + 1, entry + 1);
  });
  setStatus(QString());
  audition();
}

void PianoRollWindow::join() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  const auto joined = JoinNotes(NotesOfEntries(m_document, *selected));
  if (!joined) {
    setStatus(FaultText(joined.error()));
    return;
  }
  m_document.edit(JoinStep, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(selected->first, selected->second, {*joined});
    edit.selectEntries(selected->first, selected->first);
  });
  setStatus(QString());
  audition();
}

void PianoRollWindow::enterDigit(int digit) {
  // At the cursor: after the selection, or at the end with none.
  const auto [first, last] = m_document.selectedEntries();
  const int at = first <= last ? last + 1 : EntryCount(m_document);
  // The new note follows the note before it and the last one that sounds:
  // the notes from that one on are all it looks at.
  const auto& entries = m_document.reading().entries;
  int from = at - 1;
  while (from > 0 && !SemitoneOf(entries[static_cast<std::size_t>(from)].note)) --from;
  const std::vector<CodeNote> before = NotesOfEntries(m_document, {std::max(from, 0), at - 1});
  const CodeNote note = NoteOfDigit(digit, before, m_palette().lengthIndex < 0 ? 0 : m_palette().lengthIndex);
  m_document.edit(DigitStep, [&](CodeDocument::Edit& edit) {
    edit.replaceEntries(at, at - 1, {note});
    edit.selectEntries(at, at);
  });
  setStatus(QString());
  audition();
}

void PianoRollWindow::toggleSharp() {
  const auto selected = selectionOrAsk();
  if (!selected) return;
  std::vector<CodeNote> notes = NotesOfEntries(m_document, *selected);
  // Every note of the selection that has a sharp; refused only when none has.
  bool changed = false;
  NoteEditFault fault = NoteEditFault::NoSharp;
  for (CodeNote& note : notes) {
    if (const auto toggled = ToggleSharp(note)) {
      note = *toggled;
      changed = true;
    } else {
      fault = toggled.error();
    }
  }
  if (!changed) {
    setStatus(FaultText(fault));
    return;
  }
  ReplaceEntries(m_document, SharpStep, *selected, notes, AfterEdit::SelectEdited);
  setStatus(QString());
  audition();
}

void PianoRollWindow::playOrStop(bool loop) {
  const auto [first, last] = m_document.selectedEntries();
  if (first > last) {
    emit playOrStopRequested(0, -1, loop);
    return;
  }
  // One note selected is the cursor: from it to the end.
  emit playOrStopRequested(first, first == last ? -1 : last, loop);
}

void PianoRollWindow::audition() { auditionEntry(m_view->focusEntry()); }

void PianoRollWindow::auditionEntry(int entry) {
  if (m_audition->isChecked() && entry >= 0 && entry < EntryCount(m_document)) emit auditionRequested(entry);
}

}  // namespace tonarik
