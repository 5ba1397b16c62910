// The 編集 menu: undo and redo of the code text, and the melody a semitone
// or an octave higher or lower: the entries the text selection touches, or
// all of them without a selection.
#include <QLabel>
#include <QPlainTextEdit>
#include <array>

#include "code_document.h"
#include "entry_edits.h"
#include "main_window.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

const QString NothingSelected = QStringLiteral("選択した範囲に音符がありません");
const QString UndoText = QStringLiteral("元に戻す");
const QString RedoText = QStringLiteral("やり直す");
// 「元に戻す: 半音上げる」
const QString NamedStep = QStringLiteral("%1: %2");

struct Transposition {
  int semitones;
  QString done;
};
const std::array<Transposition, 4> Transpositions{{
    {1, QStringLiteral("半音上げました")},
    {-1, QStringLiteral("半音下げました")},
    {12, QStringLiteral("1オクターブ上げました")},
    {-12, QStringLiteral("1オクターブ下げました")},
}};

}  // namespace

void MainWindow::undoEdit() { m_document->undo(); }

void MainWindow::redoEdit() { m_document->redo(); }

void MainWindow::showUndoSteps() {
  const QString undo = m_document->undoName();
  const QString redo = m_document->redoName();
  m_ui->Und->setText(undo.isEmpty() ? UndoText : NamedStep.arg(UndoText, undo));
  m_ui->Red->setText(redo.isEmpty() ? RedoText : NamedStep.arg(RedoText, redo));
}

void MainWindow::transposeCode(int semitones) {
  const bool selected = m_ui->Text1->textCursor().hasSelection();
  const int count = static_cast<int>(m_document->reading().entries.size());
  const std::pair<int, int> entries = selected ? m_document->selectedEntries() : std::pair(0, count - 1);
  if (selected && entries.second < entries.first) {
    m_ui->Label7->setText(NothingSelected);
    return;
  }
  const AfterEdit after = selected ? AfterEdit::SelectEdited : AfterEdit::KeepCursor;
  if (const std::optional<QString> refused = TransposeEntries(*m_document, entries, semitones, after)) {
    m_ui->Label7->setText(*refused);
    return;
  }
  for (const Transposition& transposition : Transpositions)
    if (transposition.semitones == semitones) m_ui->Label7->setText(transposition.done);
}

}  // namespace tonarik
