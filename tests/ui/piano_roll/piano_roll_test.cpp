// The piano roll and the 編集 menu on a real main window, offscreen: every
// key and mouse command checked on the code text, the selection both ways,
// undo and redo, the roll following 開く and 読み込み, a long code, and the
// sounding note in amber with the view following it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>
#include <vector>

#include "code_document.h"
#include "entry_composer.h"
#include "main_window.h"
#include "midi_test_files.h"
#include "note_names.h"
#include "note_values.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "roll_fixture.h"
#include "tone_renderer.h"
#include "widget_lookup.h"

using tonarik::CodeNote;
using tonarik::MainWindow;
using tonarik::PianoRollView;
using tonarik::PianoRollWindow;
using tonarik::testing::ControlNamed;

using tonarik::testing::RollFixture;
using Fixture = RollFixture;
const QString SelectFirst = tonarik::testing::RollSelectFirst;
using tonarik::testing::CodeOf;

class PianoRollTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnceAndHides();
  void keyboardCommandsOnTheText();
  void mouseSelectsAndDrags();
  void selectionFromTheText();
  void undoInTheTextBoxAndTheNextPress();
  void editMenuTransposes();
  void followsOpenAndImport();
  void importedMidiFixedWithTheKeyboard();
  void longCodeEditInTheMiddle();
  void soundingNoteInAmberAndInView();
  void zoomAndProblemTooltip();
  void repaintAfterEachCommandMatchesAFullPaint();
};

void PianoRollTest::opensOnceAndHides() {
  Fixture f(u"1　　3　　"_qs);
  QCOMPARE(ControlNamed<QMenu>(f.form, "Vw").title(), u"表示(&V)"_qs);
  QCOMPARE(ControlNamed<QMenu>(f.form, "Edt").title(), u"編集(&E)"_qs);
  QCOMPARE(ControlNamed<QAction>(f.form, "Roll").shortcut(), QKeySequence(u"Ctrl+R"_qs));
  QCOMPARE(f.roll->windowTitle(), u"ピアノロール"_qs);
  QVERIFY(f.roll->isWindow());
  QVERIFY(!f.roll->isModal());
  PianoRollWindow* first = f.roll;
  f.roll->close();
  QVERIFY(!f.roll->isVisible());
  f.openRoll();
  QCOMPARE(f.roll, first);
  QVERIFY(f.roll->isVisible());
  QCOMPARE(f.form.findChildren<PianoRollWindow*>().size(), 1);
  // The menus sit between ファイル and 演奏 in this order.
  QStringList titles;
  for (QAction* menu : f.form.menuBar()->actions()) titles.append(menu->text());
  QCOMPARE(titles, (QStringList{u"ファイル(&F)"_qs, u"編集(&E)"_qs, u"表示(&V)"_qs, u"演奏(&P)"_qs, u"ヘルプ(&H)"_qs}));
}

// One sequence of commands on ド レ ミ, each checked on the whole text, the
// tokens selected and the status line.
void PianoRollTest::keyboardCommandsOnTheText() {
  Fixture f(u"1　　2　　3　　"_qs);
  f.cursorToEnd();
  const auto shift = Qt::ShiftModifier;
  const auto control = Qt::ControlModifier;
  struct Step {
    const char* name;
    std::function<void()> act;
    QString text;
    QString selected;
    QString status;
  };
  const Step steps[] = {
      {"nothing selected: nothing moves", [&] { f.key(Qt::Key_Up); }, u"1　　2　　3　　"_qs, u""_qs, SelectFirst},
      {"Home", [&] { f.key(Qt::Key_Home); }, u"1　　2　　3　　"_qs, u"1"_qs, u""_qs},
      {"Right", [&] { f.key(Qt::Key_Right); }, u"1　　2　　3　　"_qs, u"2"_qs, u""_qs},
      {"Shift+Right", [&] { f.key(Qt::Key_Right, shift); }, u"1　　2　　3　　"_qs, u"2　　3"_qs, u""_qs},
      {"Up: レ# and ファ", [&] { f.key(Qt::Key_Up); }, u"1　　2×2　　4　　"_qs, u"2×2　　4"_qs, u""_qs},
      {"Shift+Up: an octave", [&] { f.key(Qt::Key_Up, shift); }, u"1　　2×6　　4×5　　"_qs, u"2×6　　4×5"_qs, u""_qs},
      {"above B5: nothing moves", [&] { f.key(Qt::Key_Up, shift); }, u"1　　2×6　　4×5　　"_qs, u"2×6　　4×5"_qs,
       u"高音域のシより高くはできません"_qs},
      {"Shift+Down", [&] { f.key(Qt::Key_Down, shift); }, u"1　　2×2　　4　　"_qs, u"2×2　　4"_qs, u""_qs},
      {"Down", [&] { f.key(Qt::Key_Down); }, u"1　　2　　3　　"_qs, u"2　　3"_qs, u""_qs},
      {"Ctrl+Up: 付点4分", [&] { f.key(Qt::Key_Up, control); }, u"1　　2　　*×7　　3　　*×7　　"_qs,
       u"2　　*×7　　3　　*×7"_qs, u""_qs},
      {"Ctrl+Down", [&] { f.key(Qt::Key_Down, control); }, u"1　　2　　3　　"_qs, u"2　　3"_qs, u""_qs},
      {"Ctrl+Z", [&] { f.key(Qt::Key_Z, control); }, u"1　　2　　*×7　　3　　*×7　　"_qs, {}, u""_qs},
      {"Ctrl+Y", [&] { f.key(Qt::Key_Y, control); }, u"1　　2　　3　　"_qs, {}, u""_qs},
      {"Shift+Left from the focus",
       [&] {
         f.key(Qt::Key_Home);
         f.key(Qt::Key_Right);
         f.key(Qt::Key_Left, shift);
       },
       u"1　　2　　3　　"_qs, u"1　　2"_qs, u""_qs},
      {"End, Delete",
       [&] {
         f.key(Qt::Key_End);
         f.key(Qt::Key_Delete);
       },
       u"1　　2　　"_qs, u"2"_qs, u""_qs},
      {"Return: the note of the lists",
       [&] {
         f.palette(2, 2);
         f.key(Qt::Key_Return);
       },
       u"1　　3　　*×2　　"_qs, u"3　　*×2"_qs, u"8分音符のミで、中音域、#なしを入力しました"_qs},
      {"Insert after it, with the arrow", [&] { f.key(Qt::Key_Insert); }, u"1　　3　　*×2　　→　　3　　*×2　　"_qs,
       u"3　　*×2"_qs, u"8分音符のミで、中音域、#なしを入力しました"_qs},
      {"a list without a choice",
       [&] {
         f.palette(-1, 2);
         f.key(Qt::Key_Return);
       },
       u"1　　3　　*×2　　→　　3　　*×2　　"_qs, u"3　　*×2"_qs, u"音階を選んでください"_qs},
      {"Ctrl+A", [&] { f.key(Qt::Key_A, control); }, u"1　　3　　*×2　　→　　3　　*×2　　"_qs,
       u"1　　3　　*×2　　→　　3　　*×2"_qs, u""_qs},
      {"Home, Ctrl+X",
       [&] {
         f.key(Qt::Key_Home);
         f.key(Qt::Key_X, control);
       },
       u"3　　*×2　　→　　3　　*×2　　"_qs, u"3　　*×2"_qs, u""_qs},
      {"End, Ctrl+V",
       [&] {
         f.key(Qt::Key_End);
         f.key(Qt::Key_V, control);
       },
       u"3　　*×2　　→　　3　　*×2　　1　　"_qs, u"1"_qs, u""_qs},
      {"Ctrl+V of no code",
       [&] {
         QGuiApplication::clipboard()->setText(u"hello"_qs);
         f.key(Qt::Key_V, control);
       },
       u"3　　*×2　　→　　3　　*×2　　1　　"_qs, u"1"_qs, u"クリップボードに音符のコードがありません"_qs},
      {"Ctrl+Z once per command",
       [&] {
         f.key(Qt::Key_Z, control);
         f.key(Qt::Key_Z, control);
       },
       u"1　　3　　*×2　　→　　3　　*×2　　"_qs,
       {},
       u""_qs},
  };
  for (const Step& step : steps) {
    step.act();
    QVERIFY2(f.text.toPlainText() == step.text, step.name);
    if (!step.selected.isNull()) QVERIFY2(f.selected() == step.selected, step.name);
    // A command that says nothing leaves the line naming the selection.
    QVERIFY2(f.roll->status() == (step.status.isEmpty() ? f.selectionSummary() : step.status), step.name);
  }
  QCOMPARE(QGuiApplication::clipboard()->text(), u"hello"_qs);
}

void PianoRollTest::mouseSelectsAndDrags() {
  Fixture f(u"1　　2　　3　　5　　"_qs);
  QWidget* viewport = f.view().viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, f.centreOf(1));
  QCOMPARE(f.selected(), u"2"_qs);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, f.centreOf(3));
  QCOMPARE(f.selected(), u"2　　3　　5"_qs);
  // A click on one note of the selection chooses it alone.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, f.centreOf(2));
  QCOMPARE(f.selected(), u"3"_qs);

  // A drag across empty space selects what it passes over in time.
  const int emptyRow = f.view().entryRect(0).top() - 40;
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(f.centreOf(0).x(), emptyRow));
  QTest::mouseMove(viewport, QPoint(f.centreOf(2).x(), emptyRow));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(f.centreOf(2).x(), emptyRow));
  QCOMPARE(f.selected(), u"1　　2　　3"_qs);

  // Dragging a note two rows up: two semitones; the right end to twice as long.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, f.centreOf(1));
  const QPoint from = f.centreOf(1);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, from - QPoint(0, 28));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(0, 28));
  QCOMPARE(f.text.toPlainText(), u"1　　3　　→　　3　　5　　"_qs);
  const QRect note = f.view().entryRect(3);
  const QPoint end(note.right() - 1, note.center().y());
  QTest::mousePress(viewport, Qt::LeftButton, {}, end);
  QTest::mouseMove(viewport, end + QPoint(note.width(), 0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, end + QPoint(note.width(), 0));
  QCOMPARE(f.text.toPlainText(), u"1　　3　　→　　3　　5　　*×6　　"_qs);
}

void PianoRollTest::selectionFromTheText() {
  Fixture f(u"1　　2　　3　　5　　"_qs);
  QTextCursor cursor(f.text.document());
  cursor.setPosition(3);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  f.text.setTextCursor(cursor);
  QCOMPARE(f.form.codeDocument().selectedEntries(), (std::pair{1, 2}));
  // The keyboard goes on from the end the text moved.
  f.key(Qt::Key_Right, Qt::ShiftModifier);
  QCOMPARE(f.selected(), u"2　　3　　5"_qs);
  f.key(Qt::Key_Up);
  QCOMPARE(f.text.toPlainText(), u"1　　2×2　　4　　5×2　　"_qs);
}

void PianoRollTest::undoInTheTextBoxAndTheNextPress() {
  Fixture f(u"1　　"_qs);
  f.key(Qt::Key_Home);
  f.key(Qt::Key_Up);
  QCOMPARE(f.text.toPlainText(), u"1×2　　"_qs);
  f.text.setFocus();
  QTest::keyClick(&f.text, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f.text.toPlainText(), u"1　　"_qs);
  // LastPitch follows the last entry: the next ド needs the arrow.
  f.palette(0, 0);
  ControlNamed<QPushButton>(f.form, "Command1").click();
  QCOMPARE(f.text.toPlainText(), u"1　　→　　1　　"_qs);
  // After a roll edit of the last entry, no arrow where none is needed; the
  // sharp of ド is the same key and keeps it.
  f.key(Qt::Key_End);
  f.key(Qt::Key_Up);
  QCOMPARE(f.text.toPlainText(), u"1　　→　　1×2　　"_qs);
  f.key(Qt::Key_Up);
  QCOMPARE(f.text.toPlainText(), u"1　　2　　"_qs);
  ControlNamed<QPushButton>(f.form, "Command1").click();
  QCOMPARE(f.text.toPlainText(), u"1　　2　　1　　"_qs);
}

void PianoRollTest::editMenuTransposes() {
  Fixture f(u"1　　3　　0　　7×3　　"_qs);
  QLabel& status = ControlNamed<QLabel>(f.form, "Label7");
  f.cursorToEnd();
  f.trigger("SemiUp");  // all, and 高音域のシ cannot rise
  QCOMPARE(status.text(), u"高音域のシより高くはできません"_qs);
  QCOMPARE(f.text.toPlainText(), u"1　　3　　0　　7×3　　"_qs);
  f.trigger("SemiDn");
  QCOMPARE(f.text.toPlainText(), u"7×2　　2×2　　0　　6×6　　"_qs);
  QCOMPARE(status.text(), u"半音下げました"_qs);
  f.form.codeDocument().selectEntries(1, 2);
  f.trigger("OctUp");
  QCOMPARE(f.text.toPlainText(), u"7×2　　2×6　　0　　6×6　　"_qs);
  QCOMPARE(f.selected(), u"2×6　　0"_qs);
  f.trigger("Und");
  QCOMPARE(f.text.toPlainText(), u"7×2　　2×2　　0　　6×6　　"_qs);
  f.trigger("Red");
  QCOMPARE(f.text.toPlainText(), u"7×2　　2×6　　0　　6×6　　"_qs);
}

void PianoRollTest::followsOpenAndImport() {
  Fixture f{QString()};
  QTemporaryDir folder;
  const QString codePath = folder.filePath(u"code.txt"_qs);
  const QString melodyPath = folder.filePath(u"melody.mml"_qs);
  QFile code(codePath), melody(melodyPath);
  QVERIFY(code.open(QIODevice::WriteOnly) && code.write("1 3 5 0") > 0);
  QVERIFY(melody.open(QIODevice::WriteOnly) && melody.write("t120 l4 o4 cdefg") > 0);
  code.close();
  melody.close();
  f.files.openAnswer = tonarik::ChosenFile{codePath, 0};
  f.trigger("Opn");
  QCOMPARE(f.view().layout().items.size(), std::size_t(4));
  QCOMPARE(f.view().layout().items[3].semitone, -1);
  f.files.openAnswer = tonarik::ChosenFile{melodyPath, 0};
  f.trigger("Imp");  // after the code
  QCOMPARE(f.view().layout().items.size(), std::size_t(9));
  QCOMPARE(f.view().layout().items[8].semitone, 19);  // G4
}

// The whole errand: a melody from a MIDI file, one wrong note moved, one
// length changed, one note too many deleted, one missing inserted, a slip
// undone; the text is what entering the fixed melody by hand gives.
void PianoRollTest::importedMidiFixedWithTheKeyboard() {
  Fixture f{QString()};
  namespace midi = tonarik::midifile;
  // C4 D4 E4 F#4 G4 G4, quarters at 480 ticks.
  const std::string file = midi::Song(
      0, 480, {midi::Track().melody(0, {{60, 480}, {62, 480}, {64, 480}, {66, 480}, {67, 480}, {67, 480}}).end()});
  QTemporaryDir folder;
  const QString path = folder.filePath(u"tune.mid"_qs);
  QFile out(path);
  QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.data(), qint64(file.size())) > 0);
  out.close();
  f.files.openAnswer = tonarik::ChosenFile{path, 0};
  f.trigger("Imp");
  QCOMPARE(f.text.toPlainText(), u"1　　2　　3　　4×2　　5　　→　　5　　"_qs);

  f.roll->activateWindow();
  f.key(Qt::Key_Home);
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Down);  // F#4 → F4
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Up, Qt::ControlModifier);  // G4 付点4分
  f.key(Qt::Key_End);
  f.key(Qt::Key_Delete);                  // the second G4
  f.key(Qt::Key_Up, Qt::ShiftModifier);   // a slip: G5
  f.key(Qt::Key_Z, Qt::ControlModifier);  // undone
  f.palette(5, 6);                        // ラ 2分
  f.key(Qt::Key_Insert);
  const std::vector<CodeNote> fixed = {tonarik::NoteAtSemitone(12, 0), tonarik::NoteAtSemitone(14, 0),
                                       tonarik::NoteAtSemitone(16, 0), tonarik::NoteAtSemitone(17, 0),
                                       tonarik::NoteAtSemitone(19, 7), tonarik::NoteAtSemitone(21, 6)};
  QCOMPARE(f.text.toPlainText(), CodeOf(fixed));
  QCOMPARE(f.text.toPlainText(), u"1　　2　　3　　4　　5　　*×7　　6　　*×6　　"_qs);
}

void PianoRollTest::longCodeEditInTheMiddle() {
  std::vector<CodeNote> notes;
  for (int i = 0; i < 10000; ++i)
    notes.push_back(tonarik::NoteAtSemitone(12 + i % 12, static_cast<std::int16_t>(i % 8)));
  Fixture f(CodeOf(notes));
  f.form.codeDocument().selectEntries(5000, 5000);
  f.key(Qt::Key_Up);
  notes[5000] = tonarik::NoteAtSemitone(13 + 5000 % 12, static_cast<std::int16_t>(5000 % 8));
  // The code text: the edit held the long line in paragraphs of bounded length.
  QCOMPARE(f.form.codeDocument().codeText(), CodeOf(notes));
  QCOMPARE(f.view().layout().items.size(), std::size_t(10000));
  // The roll shows the selected note.
  QVERIFY(f.view().viewport()->rect().intersects(f.view().entryRect(5000)));
}

void PianoRollTest::soundingNoteInAmberAndInView() {
  std::vector<CodeNote> notes(400, tonarik::NoteAtSemitone(12, 2));
  Fixture f(CodeOf(notes));
  f.cursorToEnd();
  f.trigger("Ply");
  const auto timeline = tonarik::Timeline(notes, tonarik::ToneSettings{});
  const int sounding = 300;
  f.audio.advanceTo(timeline[sounding].firstSample + 10);
  QTRY_COMPARE(f.form.codeDocument().highlight(tonarik::CodeDocument::Highlight::Sounding), sounding);
  const QRect rect = f.view().entryRect(sounding);
  QVERIFY(f.view().viewport()->rect().contains(rect.center()));
  const QImage picture = f.view().viewport()->grab().toImage();
  QCOMPARE(picture.pixelColor(rect.center() + QPoint(0, 2)),
           tonarik::CodeDocument::highlightColour(tonarik::CodeDocument::Highlight::Sounding));
  f.trigger("Stp");
}

void PianoRollTest::zoomAndProblemTooltip() {
  Fixture f(u"1　　Q　　3"_qs);
  const int width = f.view().columnWidth();
  f.key(Qt::Key_Plus, Qt::ControlModifier);
  QVERIFY(f.view().columnWidth() > width);
  f.key(Qt::Key_Minus, Qt::ControlModifier);
  f.key(Qt::Key_Minus, Qt::ControlModifier);
  QVERIFY(f.view().columnWidth() < width);
  QWheelEvent wheel(QPointF(200, 100), QPointF(200, 100), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.view().viewport(), &wheel);
  QCOMPARE(f.view().columnWidth(), width);

  // The problem stands where ミ starts; its message shows there.
  const QPoint mark(f.view().entryRect(1).left(), f.view().entryRect(1).top() - 20);
  QHelpEvent help(QEvent::ToolTip, mark, f.view().viewport()->mapToGlobal(mark));
  QApplication::sendEvent(f.view().viewport(), &help);
  QTRY_COMPARE(QToolTip::text(), u"1行4列: ここに書けない文字です"_qs);
}

// What the screen holds of the roll's viewport, repaints done.
QImage ShownRoll(PianoRollView& view) {
  QCoreApplication::processEvents();
  QWidget* viewport = view.viewport();
  const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
  return viewport->screen()
      ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

void PianoRollTest::repaintAfterEachCommandMatchesAFullPaint() {
  // The roll repaints only what a command changed: the screen after it
  // must hold what a paint of the whole view draws.
  std::vector<CodeNote> notes;
  for (int i = 0; i < 24; ++i) notes.push_back(tonarik::NoteAtSemitone(12 + i % 7, 2));
  Fixture f(CodeOf(notes));
  f.view().selectEntry(4, false);
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  auto& document = f.form.codeDocument();
  const std::vector<Step> steps = {
      {"semitone up", [&] { f.key(Qt::Key_Up); }},
      {"length shorter, the rest moves left", [&] { f.key(Qt::Key_Down, Qt::ControlModifier); }},
      {"split", [&] { f.key(Qt::Key_S); }},
      {"join",
       [&] {
         f.key(Qt::Key_Left, Qt::ShiftModifier);
         f.key(Qt::Key_J);
       }},
      {"digit after the selection", [&] { f.key(Qt::Key_5); }},
      {"next note", [&] { f.key(Qt::Key_Right); }},
      {"selected from the text", [&] { document.selectEntries(10, 12); }},
      {"the guide's entry", [&] { document.setHighlight(tonarik::CodeDocument::Highlight::Guide, 7); }},
      {"the guide's entry moved by an edit before it",
       [&] {
         document.selectEntries(2, 2);
         f.key(Qt::Key_S);
       }},
      {"differences marked",
       [&] {
         document.markDifferences({3, 9});
       }},
      {"differences gone with an edit", [&] { f.key(Qt::Key_Up); }},
      {"undo", [&] { f.key(Qt::Key_Z, Qt::ControlModifier); }},
  };
  ShownRoll(f.view());
  for (const Step& step : steps) {
    step.act();
    const QImage shown = ShownRoll(f.view());
    f.view().viewport()->update();
    QVERIFY2(shown == ShownRoll(f.view()), step.what);
  }
}

QTEST_MAIN(PianoRollTest)
#include "piano_roll_test.moc"
