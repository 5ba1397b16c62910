// The main window: its set-up, the choice boxes and the enter button.
#include "main_window.h"

#include <QLayout>
#include <QTextDocument>

#include "choice_availability.h"
#include "code_document.h"
#include "flat_bevel_style.h"
#include "main_window_play_state.h"
#include "note_tables.h"
#include "print_service.h"
#include "recent_files.h"
#include "status_line.h"
#include "steady_cursor.h"
#include "ui_form1.h"
#include "unsaved_code.h"

namespace tonarik {
namespace {

// The pitch and length lists use a 9.75 pt face; Designer stores whole
// points only, so the fraction is given here.
constexpr qreal ChoiceListPointSize = 9.75;

// The undo step of a press of the enter button.
const QString EnterStep = QStringLiteral("音符の追加");

// Every entry goes to the end, so a control's positions are the table's
// indexes.
template <typename ChoiceBox, std::size_t N>
void AppendEntries(ChoiceBox& box, const std::array<std::u16string_view, N>& table) {
  for (auto text : table) box.addItem(QString::fromStdU16String(std::u16string(text)));
}

// The selected row, or -1. A list that gets the focus makes its first row
// current without selecting it, so the current row is not the choice.
int SelectedRow(const QListWidget& list) {
  const QModelIndexList selected = list.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void UseChoiceListFont(QListWidget& list) {
  QFont font = list.font();
  font.setPointSizeF(ChoiceListPointSize);
  list.setFont(font);
}

void NameSeparator(QMenu& menu, const char* name) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      action->setObjectName(QString::fromLatin1(name));
      return;
    }
  }
}

}  // namespace

MainWindow::MainWindow(ShellService& shell, FileService& files, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::Form1>()), m_shell(shell), m_files(files),
      m_saveFileName(QStringLiteral("tonarik.txt")) {
  m_ui->setupUi(this);
  m_programTitle = windowTitle();
  m_status = new StatusLine(*m_ui->Label7);
  m_document = new CodeDocument(this);
  m_ui->Text1->showDocument(*m_document);
  new SteadyCursor(*m_ui->Text1, this);
  connectActions();
  UseChoiceListFont(*m_ui->List1);
  UseChoiceListFont(*m_ui->List2);
  NameSeparator(*m_ui->Fe, "br");
  NameSeparator(*m_ui->Hh, "br2");
  UseFlatBevels(*this, {m_ui->Command1, m_ui->Check1, m_ui->Frame1});
  // A fixed border with minimise and close but no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
#ifdef Q_OS_WIN
                 | Qt::MSWindowsFixedSizeDialogHint
#endif
  );
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  fillChoiceBoxes();
  setUpPlayMenu();
  acceptFileDrops();
  m_ui->Text1->setFocus();
}

MainWindow::MainWindow(ShellService& shell, FileService& files, AudioOutput& audio, QWidget* parent)
    : MainWindow(shell, files, parent) {
  m_play->output = &audio;
}

// The window goes at every exit (終了, the close box, Alt+F4), after the
// event loop: the last moment to keep the text.
MainWindow::~MainWindow() {
  keepUnsavedCodeNow();
  keepWindowPlaces();
}

void MainWindow::connectActions() {
  connect(m_ui->List1, &QListWidget::itemSelectionChanged, this, &MainWindow::choiceChanged);
  connect(m_ui->Command1, &QPushButton::clicked, this, &MainWindow::enterNote);
  connect(&m_document->textDocument(), &QTextDocument::modificationChanged, this, [this] { showCodeFileInTitle(); });
  connect(m_document, &CodeDocument::changed, this, &MainWindow::stopSoundingOldText);
  connect(m_document, &CodeDocument::undoStepsChanged, this, &MainWindow::showUndoSteps);
  connect(m_ui->NewFile, &QAction::triggered, this, &MainWindow::newCode);
  connect(m_ui->Opn, &QAction::triggered, this, &MainWindow::openCodeFile);
  connect(m_ui->Imp, &QAction::triggered, this, &MainWindow::importMelody);
  connect(m_ui->Sve, &QAction::triggered, this, &MainWindow::saveCodeFile);
  connect(m_ui->SaveAgain, &QAction::triggered, this, &MainWindow::saveCodeFileAgain);
  connect(m_ui->RecentFiles, &QMenu::aboutToShow, this, &MainWindow::showRecentFiles);
  connect(m_ui->Exs, &QAction::triggered, this, &MainWindow::exportScore);
  connect(m_ui->Bye, &QAction::triggered, this, &MainWindow::quit);
  connect(m_ui->Und, &QAction::triggered, this, &MainWindow::undoEdit);
  connect(m_ui->Red, &QAction::triggered, this, &MainWindow::redoEdit);
  connect(m_ui->SemiUp, &QAction::triggered, this, [this] { transposeCode(1); });
  connect(m_ui->SemiDn, &QAction::triggered, this, [this] { transposeCode(-1); });
  connect(m_ui->OctUp, &QAction::triggered, this, [this] { transposeCode(12); });
  connect(m_ui->OctDn, &QAction::triggered, this, [this] { transposeCode(-12); });
  connect(m_ui->Roll, &QAction::triggered, this, &MainWindow::showPianoRoll);
  connect(m_ui->Ply, &QAction::triggered, this, &MainWindow::play);
  connect(m_ui->Stp, &QAction::triggered, this, &MainWindow::stop);
  connect(m_ui->Tmp, &QAction::triggered, this, &MainWindow::askTempo);
  connect(m_ui->Xpt, &QAction::triggered, this, &MainWindow::exportAudio);
  connect(m_ui->Prt, &QAction::triggered, this, &MainWindow::printSheet);
  connect(m_ui->Pdf, &QAction::triggered, this, &MainWindow::exportSheetPdf);
  connect(m_ui->Gid, &QAction::triggered, this, &MainWindow::showTypingGuide);
  connect(m_ui->Sng, &QAction::triggered, this, &MainWindow::singIn);
  connect(m_ui->Chk, &QAction::triggered, this, &MainWindow::checkPhonePlaying);
  connect(m_ui->HlpInd, &QAction::triggered, this, &MainWindow::openHelpContents);
  connect(m_ui->Veri, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::fillChoiceBoxes() {
  AppendEntries(*m_ui->List1, PitchTable);
  AppendEntries(*m_ui->List2, LengthTable);
  AppendEntries(*m_ui->Combo1, SharpTable);
  AppendEntries(*m_ui->Combo2, RegisterTable);
  m_ui->Combo1->setCurrentIndex(0);
  m_ui->Combo2->setCurrentIndex(0);
}

std::int32_t MainWindow::lastPitch() const { return m_document->lastPitch(); }

NoteChoice MainWindow::currentNoteChoice() const {
  NoteChoice choice;
  const int pitchRow = SelectedRow(*m_ui->List1);
  const int lengthRow = SelectedRow(*m_ui->List2);
  choice.pitchIndex = static_cast<std::int16_t>(pitchRow);
  choice.sharpIndex = static_cast<std::int16_t>(m_ui->Combo1->currentIndex());
  choice.registerIndex = static_cast<std::int16_t>(m_ui->Combo2->currentIndex());
  choice.lengthIndex = static_cast<std::int16_t>(lengthRow);
  if (pitchRow >= 0) choice.pitchText = m_ui->List1->item(pitchRow)->text().toStdU16String();
  choice.sharpText = m_ui->Combo1->currentText().toStdU16String();
  choice.registerText = m_ui->Combo2->currentText().toStdU16String();
  if (lengthRow >= 0) choice.lengthText = m_ui->List2->item(lengthRow)->text().toStdU16String();
  return choice;
}

void MainWindow::enterNote() {
  const int autoResetValue = m_ui->Check1->isChecked() ? 1 : 0;
  applyNoteEntry(ComposeNote(currentNoteChoice(), autoResetValue, m_document->isEmpty(), m_document->lastPitch()));
}

void MainWindow::applyNoteEntry(const NoteEntry& entry) {
  m_ui->Label7->setText(QString::fromStdU16String(entry.status));
  // The pieces go in as one edit, so that the text box lays the text out
  // once and one undo takes the whole note away.
  QString code;
  for (const std::u16string& piece : entry.pieces) code += QString::fromStdU16String(piece);
  m_document->edit(EnterStep, [&](CodeDocument::Edit& edit) {
    edit.append(code);
    edit.setLastPitch(entry.lastPitch);
    if (!code.isEmpty()) edit.moveCursorToEnd();
  });
  if (entry.resetSemitone) m_ui->Combo1->setCurrentIndex(0);
  if (entry.resetRegister) m_ui->Combo2->setCurrentIndex(0);
}

void MainWindow::choiceChanged() {
  const ChoiceAvailability availability = ChoiceAvailabilityFor(static_cast<std::int16_t>(SelectedRow(*m_ui->List1)));
  m_ui->Combo1->setEnabled(availability.semitoneEnabled);
  m_ui->Combo2->setEnabled(availability.registerEnabled);
}

}  // namespace tonarik
