#include "form1.h"

#include <QLayout>
#include <QTextCursor>
#include <QTextDocument>

#include "choice_availability.h"
#include "form1_play_state.h"
#include "flat_bevel_style.h"
#include "note_tables.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

// The pitch and length lists use a 9.75 pt face; Designer stores whole
// points only, so the fraction is given here.
constexpr qreal ChoiceListPointSize = 9.75;

// Every entry goes to the end, so a control's positions are the table's
// indexes.
template <typename ChoiceBox, std::size_t N>
void appendEntries(ChoiceBox& box, const std::array<std::u16string_view, N>& table) {
  for (auto text : table) box.addItem(QString::fromStdU16String(std::u16string(text)));
}

// The selected row, or -1. A list that gets the focus makes its first row
// current without selecting it, so the current row is not the choice.
int selectedRow(const QListWidget& list) {
  const QModelIndexList selected = list.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void useChoiceListFont(QListWidget& list) {
  QFont font = list.font();
  font.setPointSizeF(ChoiceListPointSize);
  list.setFont(font);
}

void nameSeparator(QMenu& menu, const char* name) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      action->setObjectName(QString::fromLatin1(name));
      return;
    }
  }
}

}  // namespace

void appendCodePiece(QTextCursor& end, const QString& piece) {
  // Placed inside the edit block, the cursor skips working out where it
  // stands on the screen; outside it, Qt would lay out the whole paragraph
  // (the code text has no line break) for every piece.
  end.beginEditBlock();
  end.setPosition(end.document()->characterCount() - 1);
  end.insertText(piece);
  end.endEditBlock();
}

void appendCodePieces(QTextCursor& end, const std::vector<std::u16string>& pieces) {
  // An empty edit block would still report a change of the text.
  if (pieces.empty()) return;
  end.beginEditBlock();
  end.setPosition(end.document()->characterCount() - 1);
  for (const std::u16string& piece : pieces) end.insertText(QString::fromStdU16String(piece));
  end.endEditBlock();
}

bool isCodeTextEmpty(const QTextDocument& document) { return document.isEmpty(); }

Form1::Form1(ShellService& shell, FileService& files, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()), m_shell(shell), m_files(files),
      m_saveFileName(QStringLiteral("tonarik.txt")) {
  ui->setupUi(this);
  m_codeTextEnd = QTextCursor(ui->Text1->document());
  useChoiceListFont(*ui->List1);
  useChoiceListFont(*ui->List2);
  nameSeparator(*ui->Fe, "br");
  nameSeparator(*ui->Hh, "br2");
  useFlatBevels(*this, {ui->Command1, ui->Check1, ui->Frame1});
  // A fixed border with minimise and close but no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint
#ifdef Q_OS_WIN
                 | Qt::MSWindowsFixedSizeDialogHint
#endif
  );
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  Form1_Load();
  setUpPlayMenu();
  ui->Text1->setFocus();
}

Form1::Form1(ShellService& shell, FileService& files, AudioOutput& audio, QWidget* parent)
    : Form1(shell, files, parent) {
  m_play->output = &audio;
}

Form1::~Form1() = default;

void Form1::Form1_Load() {
  appendEntries(*ui->List1, PitchTable);
  appendEntries(*ui->List2, LengthTable);
  appendEntries(*ui->Combo1, SharpTable);
  appendEntries(*ui->Combo2, RegisterTable);
  ui->Combo1->setCurrentIndex(0);
  ui->Combo2->setCurrentIndex(0);
  LastPitch = NoLastPitch;
}

NoteChoice Form1::currentNoteChoice() const {
  NoteChoice choice;
  const int pitchRow = selectedRow(*ui->List1);
  const int lengthRow = selectedRow(*ui->List2);
  choice.pitchIndex = static_cast<std::int16_t>(pitchRow);
  choice.sharpIndex = static_cast<std::int16_t>(ui->Combo1->currentIndex());
  choice.registerIndex = static_cast<std::int16_t>(ui->Combo2->currentIndex());
  choice.lengthIndex = static_cast<std::int16_t>(lengthRow);
  if (pitchRow >= 0) choice.pitchText = ui->List1->item(pitchRow)->text().toStdU16String();
  choice.sharpText = ui->Combo1->currentText().toStdU16String();
  choice.registerText = ui->Combo2->currentText().toStdU16String();
  if (lengthRow >= 0) choice.lengthText = ui->List2->item(lengthRow)->text().toStdU16String();
  return choice;
}

void Form1::AddNote() {
  const int autoResetValue = ui->Check1->isChecked() ? 1 : 0;
  const bool codeTextEmpty = isCodeTextEmpty(*ui->Text1->document());
  applyNoteEntry(ComposeNote(currentNoteChoice(), autoResetValue, codeTextEmpty, LastPitch));
}

void Form1::applyNoteEntry(const NoteEntry& entry) {
  ui->Label7->setText(QString::fromStdU16String(entry.status));
  // The pieces go in as one edit, so the text box lays the text out once;
  // the Change rule still sees each piece's own state, in order, as if each
  // had been a change of its own.
  const bool emptyBefore = isCodeTextEmpty(*ui->Text1->document());
  m_appendingPieces = true;
  appendCodePieces(m_codeTextEnd, entry.pieces);
  m_appendingPieces = false;
  LastPitch = LastPitchAfterAppendedPieces(emptyBefore, entry.pieces, LastPitch);
  if (!entry.pieces.empty()) {
    ui->Text1->setTextCursor(m_codeTextEnd);
    ui->Text1->ensureCursorVisible();
  }
  if (entry.resetSemitone) ui->Combo1->setCurrentIndex(0);
  if (entry.resetRegister) ui->Combo2->setCurrentIndex(0);
  LastPitch = entry.lastPitch;
}

void Form1::on_List1_itemSelectionChanged() {
  const ChoiceAvailability availability =
      UpdateChoiceBoxes(static_cast<std::int16_t>(selectedRow(*ui->List1)));
  ui->Combo1->setEnabled(availability.semitoneEnabled);
  ui->Combo2->setEnabled(availability.registerEnabled);
}

void Form1::on_Command1_clicked() { AddNote(); }

void Form1::on_Text1_textChanged() {
  // A press runs the rule for each of its pieces itself.
  if (m_appendingPieces) return;
  // Asked of the document rather than of a copy of the text, so that a
  // keystroke or an appended piece costs the same however long the code is.
  LastPitch = LastPitchAfterTextChange(isCodeTextEmpty(*ui->Text1->document()), LastPitch);
}

}  // namespace tonarik
