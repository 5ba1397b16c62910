// Notes entered into the main window as a user enters them: clicks in the
// lists, presses of the enter button, keys in the code text.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "main_window_driver.h"
#include "worked_example.h"

using tonarik::testing::Lengths;
using tonarik::testing::Pitches;

class MainWindowEntryTest : public QObject, tonarik::testing::MainWindowDriver {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void availability_data();
  void availability();
  void availabilityFromKeyboard();
  void pitchListKeepsItsChoice_data();
  void pitchListKeepsItsChoice();
  void workedExample();
  void missingChoiceAppendsNothing_data();
  void missingChoiceAppendsNothing();
  void editedTextAndRepeat_data();
  void editedTextAndRepeat();
  void autoReset_data();
  void autoReset();
  void enterFromKeyboard_data();
  void enterFromKeyboard();
  void appendKeepsUndoAndShowsTheEnd();
};

void MainWindowEntryTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void MainWindowEntryTest::init() { QVERIFY(openWindow()); }

void MainWindowEntryTest::cleanup() { window.reset(); }

void MainWindowEntryTest::availability_data() {
  QTest::addColumn<int>("sharpBefore");
  QTest::addColumn<QList<int>>("pitchClicks");
  QTest::addColumn<bool>("semitoneEnabled");
  QTest::addColumn<bool>("registerEnabled");

  QTest::newRow("休 disables both") << 0 << QList<int>{7} << false << false;
  QTest::newRow("休 then ソ enables both") << 0 << QList<int>{7, 4} << true << true;
  QTest::newRow("#あり kept by a disabled Combo1") << 1 << QList<int>{2} << false << true;
  QTest::newRow("#あり back on ラ") << 1 << QList<int>{2, 5} << true << true;
  QTest::newRow("シ then ミ") << 0 << QList<int>{6, 2} << false << true;
  QTest::newRow("休 then シ") << 1 << QList<int>{7, 6} << false << true;
}

void MainWindowEntryTest::availability() {
  QFETCH(int, sharpBefore);
  QFETCH(QList<int>, pitchClicks);
  QFETCH(bool, semitoneEnabled);
  QFETCH(bool, registerEnabled);

  combo1().setCurrentIndex(sharpBefore);
  combo2().setCurrentIndex(1);
  for (int pitch : pitchClicks) clickRow(list1(), pitch);

  QCOMPARE(combo1().isEnabled(), semitoneEnabled);
  QCOMPARE(combo2().isEnabled(), registerEnabled);
  // The rule never touches a selection.
  QCOMPARE(combo1().currentIndex(), sharpBefore);
  QCOMPARE(combo2().currentIndex(), 1);
  const tonarik::NoteChoice choice = window->currentNoteChoice();
  QCOMPARE(choice.pitchIndex, pitchClicks.last());
  QCOMPARE(QString::fromStdU16String(choice.pitchText), Pitches[pitchClicks.last()]);
  QCOMPARE(choice.sharpIndex, sharpBefore);
  QCOMPARE(QString::fromStdU16String(choice.sharpText), combo1().itemText(sharpBefore));
  QCOMPARE(choice.registerIndex, 1);
}

void MainWindowEntryTest::availabilityFromKeyboard() {
  list1().setFocus();
  QTest::keyClick(&list1(), Qt::Key_End);
  QCOMPARE(window->currentNoteChoice().pitchIndex, 7);
  QVERIFY(!combo1().isEnabled());
  QVERIFY(!combo2().isEnabled());
  QTest::keyClick(&list1(), Qt::Key_Up);
  QCOMPARE(window->currentNoteChoice().pitchIndex, 6);
  QVERIFY(!combo1().isEnabled());
  QVERIFY(combo2().isEnabled());
}

void MainWindowEntryTest::pitchListKeepsItsChoice_data() {
  QTest::addColumn<bool>("byMouse");
  QTest::newRow("Ctrl+click") << true;
  QTest::newRow("Ctrl+Space") << false;
}

void MainWindowEntryTest::pitchListKeepsItsChoice() {
  QFETCH(bool, byMouse);
  clickRow(list1(), 7);
  list1().setFocus();
  if (byMouse) {
    QTest::mouseClick(list1().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list1().visualItemRect(list1().item(7)).center());
  } else {
    QTest::keyClick(&list1(), Qt::Key_Space, Qt::ControlModifier);
  }
  QCOMPARE(window->currentNoteChoice().pitchIndex, 7);
  QVERIFY(!combo1().isEnabled());
}

void MainWindowEntryTest::workedExample() {
  QStringList textAtEachChange;
  connect(&text1(), &QPlainTextEdit::textChanged, this, [&] { textAtEachChange << text1().toPlainText(); });
  QSignalSpy changes(&text1(), &QPlainTextEdit::textChanged);

  QString expectedText;
  for (const tonarik::testing::WorkedExamplePress& p : tonarik::testing::WorkedExamplePresses()) {
    const QString row = Pitches[p.pitch] + Lengths[p.length];
    choose(p.pitch, p.length);
    // A box the pitch disables keeps what it shows.
    if (combo1().isEnabled()) combo1().setCurrentIndex(p.sharp);
    if (combo2().isEnabled()) combo2().setCurrentIndex(p.reg);
    changes.clear();
    textAtEachChange.clear();

    press();

    QCOMPARE(label7().text(), QString::fromStdU16String(p.status));
    // The pieces of one press arrive as one change, with all of them in it.
    for (const std::u16string& piece : p.pieces) expectedText += QString::fromStdU16String(piece);
    QCOMPARE(changes.count(), 1);
    QVERIFY2(textAtEachChange.value(0) == expectedText, qPrintable(row));
    QCOMPARE(text1().toPlainText(), expectedText);
    QCOMPARE(window->lastPitch(), p.lastPitch);
    QCOMPARE(combo1().currentIndex(), int{p.sharpAfter});
    QCOMPARE(combo2().currentIndex(), int{p.regAfter});
  }
  QCOMPARE(text1().toPlainText(), QString::fromStdU16String(std::u16string(tonarik::testing::WorkedExampleCode)));
  QCOMPARE(text1().toPlainText().size(), 51);
}

void MainWindowEntryTest::missingChoiceAppendsNothing_data() {
  QTest::addColumn<int>("pitch");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("status");
  QTest::newRow("nothing chosen") << -1 << -1 << u"音階と音の長さを選んでください"_qs;
  QTest::newRow("no pitch") << -1 << 0 << u"音階を選んでください"_qs;
  QTest::newRow("no length") << 3 << -1 << u"音の長さを選んでください"_qs;
}

void MainWindowEntryTest::missingChoiceAppendsNothing() {
  QFETCH(int, pitch);
  QFETCH(int, length);
  QFETCH(QString, status);
  if (pitch >= 0) clickRow(list1(), pitch);
  if (length >= 0) clickRow(list2(), length);
  combo2().setCurrentIndex(2);
  QSignalSpy changes(&text1(), &QPlainTextEdit::textChanged);

  press();

  QCOMPARE(label7().text(), status);
  QCOMPARE(changes.count(), 0);
  QVERIFY(text1().document()->isEmpty());
  QCOMPARE(window->lastPitch(), 8);
  QCOMPARE(combo2().currentIndex(), 2);
}

void MainWindowEntryTest::editedTextAndRepeat_data() {
  QTest::addColumn<int>("kept");       // characters left at the end of "1　　"
  QTest::addColumn<QString>("typed");  // typed over the selection instead
  QTest::addColumn<int>("lastPitchAfterEdit");
  QTest::addColumn<QString>("textAfterRepeat");
  QTest::newRow("cleared by hand") << 0 << QString() << 8 << u"1　　"_qs;
  QTest::newRow("one blank left") << 1 << QString() << 0 << u"　→　　1　　"_qs;
  QTest::newRow("a space typed over all") << 0 << u" "_qs << 0 << u" →　　1　　"_qs;
}

void MainWindowEntryTest::editedTextAndRepeat() {
  QFETCH(int, kept);
  QFETCH(QString, typed);
  QFETCH(int, lastPitchAfterEdit);
  QFETCH(QString, textAfterRepeat);
  choose(0, 0);
  press();
  const QString before = text1().toPlainText();
  QCOMPARE(before, u"1　　"_qs);

  text1().setFocus();
  QTest::keyClick(&text1(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < before.size() - kept; ++i) QTest::keyClick(&text1(), Qt::Key_Right, Qt::ShiftModifier);
  if (typed.isEmpty()) {
    QTest::keyClick(&text1(), Qt::Key_Delete);
  } else {
    // keyClicks takes Latin-1 only; this is what the keyboard sends.
    QTest::sendKeyEvent(QTest::Click, &text1(), Qt::Key_unknown, typed, Qt::NoModifier);
  }
  QCOMPARE(text1().toPlainText(), typed.isEmpty() ? before.right(kept) : typed);
  QCOMPARE(window->lastPitch(), lastPitchAfterEdit);

  press();
  QCOMPARE(text1().toPlainText(), textAfterRepeat);
}

void MainWindowEntryTest::autoReset_data() {
  QTest::addColumn<bool>("turnOff");
  QTest::addColumn<int>("pitch");
  QTest::addColumn<int>("combo1After");
  QTest::addColumn<int>("combo2After");
  QTest::newRow("on, note") << false << 3 << 0 << 0;
  QTest::newRow("off, note") << true << 3 << 1 << 2;
  QTest::newRow("on, rest keeps the boxes") << false << 7 << 1 << 2;
}

void MainWindowEntryTest::autoReset() {
  QFETCH(bool, turnOff);
  QFETCH(int, pitch);
  QFETCH(int, combo1After);
  QFETCH(int, combo2After);
  if (turnOff) QTest::mouseClick(&check1(), Qt::LeftButton);
  QCOMPARE(check1().isChecked(), !turnOff);
  combo1().setCurrentIndex(1);
  combo2().setCurrentIndex(2);
  choose(pitch, 2);

  press();

  QCOMPARE(combo1().currentIndex(), combo1After);
  QCOMPARE(combo2().currentIndex(), combo2After);
  QCOMPARE(window->currentNoteChoice().pitchIndex, pitch);
  QCOMPARE(window->currentNoteChoice().lengthIndex, 2);
}

void MainWindowEntryTest::enterFromKeyboard_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Space") << int(Qt::Key_Space);
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void MainWindowEntryTest::enterFromKeyboard() {
  QFETCH(int, key);
  choose(4, 0);
  command1().setFocus();
  QTest::keyClick(&command1(), Qt::Key(key));
  QCOMPARE(text1().toPlainText(), u"5　　"_qs);
}

void MainWindowEntryTest::appendKeepsUndoAndShowsTheEnd() {
  choose(0, 0);
  press();
  choose(1, 2);
  press();
  QCOMPARE(text1().toPlainText(), u"1　　2　　*×2　　"_qs);

  const int end = text1().document()->characterCount() - 1;
  QCOMPARE(text1().textCursor().position(), end);
  text1().setFocus();
  // One undo step takes back one whole note.
  QTest::keyClick(&text1(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(text1().toPlainText(), u"1　　"_qs);
  QTest::keyClick(&text1(), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(text1().document()->isEmpty());
  // Emptied by undo, the text lets the next note repeat nothing.
  QCOMPARE(window->lastPitch(), 8);
  press();
  QCOMPARE(text1().toPlainText(), u"2　　*×2　　"_qs);

  // Enough notes to scroll: the end stays in view.
  for (int i = 0; i < 200; ++i) press();
  QCoreApplication::processEvents();
  QScrollBar& bar = *text1().verticalScrollBar();
  QVERIFY(bar.maximum() > 0);
  QCOMPARE(bar.value(), bar.maximum());
}

QTEST_MAIN(MainWindowEntryTest)
#include "main_window_entry_test.moc"
