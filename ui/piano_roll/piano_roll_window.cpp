// The piano roll's own window: the roll, its status line and the commands it binds to keys.
#include "piano_roll_window.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "code_document.h"
#include "entry_edits.h"
#include "note_names.h"
#include "piano_roll_accessible.h"
#include "piano_roll_view.h"

namespace tonarik {
namespace {

const QString Title = QStringLiteral("ピアノロール");
const QString StatusName = QStringLiteral("ピアノロールの状態");
const QString ToolsName = QStringLiteral("ピアノロールのボタン");
const QString MoreToolsName = QStringLiteral("ほかのボタン");
const QString AuditionText = QStringLiteral("音を鳴らす");
const QString AuditionTip = QStringLiteral("クリックした音符や変えた音符を鳴らします");
constexpr QSize StartSize(920, 620);

}  // namespace

PianoRollWindow::PianoRollWindow(CodeDocument& document, std::function<NoteChoice()> palette, QWidget* parent)
    : QWidget(parent, Qt::Window), m_document(document), m_palette(std::move(palette)),
      m_view(new PianoRollView(document, this)), m_status(new QLabel(this)),
      m_audition(new QAction(AuditionText, this)) {
  setObjectName(QStringLiteral("PianoRoll"));
  InstallPianoRollAccessibility();
  setWindowTitle(Title);
  // Beside the main window, not holding the program open once it is closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  m_status->setObjectName(QStringLiteral("rollStatus"));
  m_status->setAccessibleName(StatusName);
  m_status->setContentsMargins(6, 2, 6, 4);
  m_audition->setObjectName(QStringLiteral("rollAudition"));
  m_audition->setCheckable(true);
  m_audition->setChecked(true);
  m_audition->setToolTip(AuditionTip);
  auto* tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("rollTools"));
  tools->addAction(m_audition);
  tools->setAccessibleName(ToolsName);
  // The button a narrow tool bar shows for what no longer fits.
  if (auto* more = tools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(MoreToolsName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(m_view, 1);
  layout->addWidget(m_status);
  resize(StartSize);
  connect(m_view, &PianoRollView::pitchDragged, this, &PianoRollWindow::dragPitch);
  connect(m_view, &PianoRollView::lengthDragged, this, &PianoRollWindow::dragLength);
  connect(m_view, &PianoRollView::noteClicked, this, &PianoRollWindow::auditionEntry);
  connect(m_view, &PianoRollView::splitClicked, this, &PianoRollWindow::splitAt);
  connect(&m_document, &CodeDocument::entrySelectionChanged, this, &PianoRollWindow::showSelection);
  addCommands();
  m_view->setFocus();
}

QString PianoRollWindow::status() const { return m_status->text(); }

bool PianoRollWindow::auditionOn() const { return m_audition->isChecked(); }

void PianoRollWindow::setStatus(const QString& text) {
  if (text.isEmpty())
    showSelection();
  else
    m_status->setText(text);
}

void PianoRollWindow::showSelection() {
  const auto [first, last] = m_document.selectedEntries();
  const std::vector<CodeNote> notes =
      first <= last ? NotesOfEntries(m_document, {first, last}) : std::vector<CodeNote>{};
  m_status->setText(QString::fromStdU16String(SelectionSummaryText(notes)));
}

void PianoRollWindow::addCommand(const char* name, std::initializer_list<QKeySequence> keys,
                                 std::function<void()> command) {
  auto* action = new QAction(this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcuts(QList<QKeySequence>(keys));
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(action, &QAction::triggered, this, std::move(command));
  addAction(action);
}

void PianoRollWindow::addCommands() {
  const auto shift = Qt::ShiftModifier;
  const auto control = Qt::ControlModifier;
  addCommand("rollFirst", {Qt::Key_Home}, [this] { moveTo(0, false); });
  addCommand("rollLast", {Qt::Key_End}, [this] { moveTo(-1, false); });
  addCommand("rollExtendFirst", {shift | Qt::Key_Home}, [this] { moveTo(0, true); });
  addCommand("rollExtendLast", {shift | Qt::Key_End}, [this] { moveTo(-1, true); });
  addCommand("rollPrevious", {Qt::Key_Left}, [this] { step(-1, false); });
  addCommand("rollNext", {Qt::Key_Right}, [this] { step(1, false); });
  addCommand("rollExtendPrevious", {shift | Qt::Key_Left}, [this] { step(-1, true); });
  addCommand("rollExtendNext", {shift | Qt::Key_Right}, [this] { step(1, true); });
  addCommand("rollSemitoneUp", {Qt::Key_Up}, [this] { transpose(1); });
  addCommand("rollSemitoneDown", {Qt::Key_Down}, [this] { transpose(-1); });
  addCommand("rollOctaveUp", {shift | Qt::Key_Up}, [this] { transpose(12); });
  addCommand("rollOctaveDown", {shift | Qt::Key_Down}, [this] { transpose(-12); });
  addCommand("rollLonger", {control | Qt::Key_Up}, [this] { stepLength(1); });
  addCommand("rollShorter", {control | Qt::Key_Down}, [this] { stepLength(-1); });
  addCommand("rollDelete", {Qt::Key_Delete}, [this] { deleteSelection(); });
  addCommand("rollReplace", {Qt::Key_Return, Qt::Key_Enter}, [this] { replaceWithPalette(); });
  addCommand("rollInsert", {Qt::Key_Insert}, [this] { insertPalette(); });
  addCommand("rollCopy", {QKeySequence::Copy}, [this] { copySelection(); });
  addCommand("rollCut", {QKeySequence::Cut}, [this] { cutSelection(); });
  addCommand("rollPaste", {QKeySequence::Paste}, [this] { paste(); });
  addCommand("rollSelectAll", {QKeySequence::SelectAll}, [this] { selectAll(); });
  addCommand("rollUndo", {QKeySequence::Undo}, [this] { undo(); });
  addCommand("rollRedo", {control | Qt::Key_Y, control | shift | Qt::Key_Z}, [this] { redo(); });
  addCommand("rollZoomIn", {control | Qt::Key_Plus, control | Qt::Key_Equal}, [this] { m_view->zoomIn(); });
  addCommand("rollZoomOut", {control | Qt::Key_Minus}, [this] { m_view->zoomOut(); });
  addCommand("rollSplit", {Qt::Key_S}, [this] { split(); });
  addCommand("rollJoin", {Qt::Key_J}, [this] { join(); });
  // The phone's own keys: 1-7 ド…シ and 0 the rest, # the sharp.
  const Qt::Key digits[] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7};
  const char* digitNames[] = {"rollDigit0", "rollDigit1", "rollDigit2", "rollDigit3",
                              "rollDigit4", "rollDigit5", "rollDigit6", "rollDigit7"};
  for (int digit = 0; digit <= 7; ++digit)
    addCommand(digitNames[digit], {digits[digit]}, [this, digit] { enterDigit(digit); });
  addCommand("rollSharp", {Qt::Key_NumberSign, shift | Qt::Key_NumberSign}, [this] { toggleSharp(); });
  addCommand("rollPlay", {Qt::Key_Space}, [this] { playOrStop(false); });
  addCommand("rollLoop", {shift | Qt::Key_Space}, [this] { playOrStop(true); });
}

}  // namespace tonarik
