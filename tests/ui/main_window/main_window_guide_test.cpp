// 表示 > 入力ガイド in the main window: the guide opens beside it, follows
// the code document live and the user's clicks, marks its entry in the text,
// and sounds each step through the recording output playback tests use.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "application_setup.h"
#include "code_document.h"
#include "main_window.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "tone_renderer.h"
#include "typing_guide.h"
#include "worked_example.h"

using tonarik::CodeDocument;
using tonarik::CodeNote;
using tonarik::MainWindow;
using tonarik::ToneSettings;
using tonarik::TypingGuide;
using tonarik::testing::RecordingAudioOutput;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;

namespace {

// ド 4分 / → ド 8分 / ミ 低音域 付点8分 / ファ 高音域 #あり 16分 / 休 全 / → 休 付点8分.
const QString WorkedExample = QString::fromStdU16String(std::u16string(tonarik::testing::WorkedExampleCode));
constexpr int MiStart = 14;  // where 3×2 begins
const QColor GuideBackground = CodeDocument::highlightColour(CodeDocument::Highlight::Guide);

using Span = QPair<int, int>;

}  // namespace

class MainWindowGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void opensBesideTheWindowAtTheCursorsEntry();
  void marksItsEntryInTheTextWhileOpen();
  void followsAnEditLive();
  void clickInTheTextMovesIt();
  void entryChosenElsewhereMovesIt();
  void aStepSoundsTheEntryAtThePlaybackTempo();

 private:
  QPlainTextEdit& text1() { return *window->findChild<QPlainTextEdit*>(u"Text1"_qs); }
  TypingGuide& open() {
    window->findChild<QAction*>(u"Gid"_qs)->trigger();
    auto* guide = window->findChild<TypingGuide*>();
    if (!guide) qFatal("no guide");
    return *guide;
  }
  void putCursorAt(int position) {
    QTextCursor cursor(text1().document());
    cursor.setPosition(position);
    text1().setTextCursor(cursor);
  }
  // The stretch of the text with the guide's background, or (-1, -1).
  Span guideMark() {
    for (const auto& mark : text1().extraSelections())
      if (mark.format.background().color() == GuideBackground)
        return {mark.cursor.selectionStart(), mark.cursor.selectionEnd()};
    return {-1, -1};
  }

  RecordingShellService shell;
  RecordingFileService files;
  RecordingAudioOutput audio;
  std::unique_ptr<MainWindow> window;
};

void MainWindowGuideTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void MainWindowGuideTest::init() {
  audio = {};
  window = std::make_unique<MainWindow>(shell, files, audio);
  text1().setPlainText(WorkedExample);
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void MainWindowGuideTest::cleanup() { window.reset(); }

void MainWindowGuideTest::opensBesideTheWindowAtTheCursorsEntry() {
  const QSize windowSize = window->size();
  putCursorAt(MiStart + 1);
  QCOMPARE(window->findChild<QAction*>(u"Gid"_qs)->shortcut(), QKeySequence(u"Ctrl+G"_qs));
  TypingGuide& guide = open();
  QVERIFY(guide.isVisible());
  QVERIFY(guide.isWindow());
  QCOMPARE(guide.windowTitle(), u"入力ガイド"_qs);
  QCOMPARE(guide.windowModality(), Qt::NonModal);
  QCOMPARE(window->size(), windowSize);
  QCOMPARE(guide.currentEntry(), 2);
  QCOMPARE(guide.findChild<QLabel*>(u"entryName"_qs)->text(), u"ミ 低音域 付点8分"_qs);
  QCOMPARE(guide.findChild<QLabel*>(u"pressCount"_qs)->text(), u"押した回数 5 / 25"_qs);
  // A second choice brings the same guide back.
  guide.close();
  QCOMPARE(&open(), &guide);
  QVERIFY(guide.isVisible());
}

void MainWindowGuideTest::marksItsEntryInTheTextWhileOpen() {
  TypingGuide& guide = open();
  CodeDocument& document = window->codeDocument();
  QCOMPARE(guide.currentEntry(), 0);
  QCOMPARE(document.highlight(CodeDocument::Highlight::Guide), 0);
  QCOMPARE(guideMark(), Span(0, 1));
  QTest::keyClick(&guide, Qt::Key_Space);
  QTest::keyClick(&guide, Qt::Key_Space);
  QCOMPARE(guideMark(), Span(MiStart, MiStart + 6));  // 3×2　　*
  guide.close();
  QCOMPARE(document.highlight(CodeDocument::Highlight::Guide), -1);
  QCOMPARE(guideMark(), Span(-1, -1));
  open();
  QCOMPARE(guideMark(), Span(MiStart, MiStart + 6));
}

void MainWindowGuideTest::followsAnEditLive() {
  TypingGuide& guide = open();
  guide.moveTo(2);
  // Two notes typed at the start of the text: the guide stays on its ミ.
  text1().setFocus();
  putCursorAt(0);
  QTest::keyClicks(&text1(), u"5 6 "_qs);
  QCOMPARE(guide.currentEntry(), 4);
  QCOMPARE(guide.findChild<QLabel*>(u"entryName"_qs)->text(), u"ミ 低音域 付点8分"_qs);
  QCOMPARE(guide.findChild<QLabel*>(u"entryNumber"_qs)->text(), u"5 / 8（音符 6・休符 2）"_qs);
  QCOMPARE(guideMark(), Span(MiStart + 4, MiStart + 10));
  // Everything gone: nothing to guide, nothing marked.
  text1().clear();
  QCOMPARE(guide.currentEntry(), -1);
  QCOMPARE(guideMark(), Span(-1, -1));
}

void MainWindowGuideTest::clickInTheTextMovesIt() {
  TypingGuide& guide = open();
  const QTextCursor place = [this] {
    QTextCursor cursor(text1().document());
    cursor.setPosition(MiStart + 10);  // inside 4×6
    return cursor;
  }();
  QTest::mouseClick(text1().viewport(), Qt::LeftButton, {}, text1().cursorRect(place).center());
  QCOMPARE(guide.currentEntry(), 3);
  QCOMPARE(guide.findChild<QLabel*>(u"entryName"_qs)->text(), u"ファ #あり 高音域 16分"_qs);
}

void MainWindowGuideTest::entryChosenElsewhereMovesIt() {
  TypingGuide& guide = open();
  window->codeDocument().selectEntries(5, 5);
  QCOMPARE(guide.currentEntry(), 5);

  // A click on a note in the piano roll.
  window->findChild<QAction*>(u"Roll"_qs)->trigger();
  auto* roll = window->findChild<tonarik::PianoRollWindow*>();
  QVERIFY(roll);
  QVERIFY(QTest::qWaitForWindowExposed(roll));
  tonarik::PianoRollView& view = roll->view();
  view.showEntry(3);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.entryRect(3).center());
  QCOMPARE(guide.currentEntry(), 3);
}

void MainWindowGuideTest::aStepSoundsTheEntryAtThePlaybackTempo() {
  TypingGuide& guide = open();
  QTest::keyClick(&guide, Qt::Key_Space);
  QCOMPARE(audio.starts, 1);
  QVERIFY(audio.sounding());
  audio.advanceTo(1'000'000'000);
  const CodeNote doEighth{0, 0, 0, 2};
  QCOMPARE(audio.queued, tonarik::RenderAll(std::vector{doEighth}, ToneSettings{}));
  // Nothing amber for a step: the guide's mark is the only one.
  QCOMPARE(window->codeDocument().highlight(CodeDocument::Highlight::Sounding), -1);

  guide.findChild<QCheckBox*>(u"soundCheck"_qs)->setChecked(false);
  QTest::keyClick(&guide, Qt::Key_Space);
  QCOMPARE(audio.starts, 1);
}

QTEST_MAIN(MainWindowGuideTest)
#include "main_window_guide_test.moc"
