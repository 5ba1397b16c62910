// The typing guide on its own, offscreen: what it shows for a real code,
// its steps by key, how it follows an edit and tells a problem.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "application_setup.h"
#include "code_reader.h"
#include "keypad_widget.h"
#include "note_tables.h"
#include "typing_guide.h"
#include "worked_example.h"

using tonarik::KeypadWidget;
using tonarik::KeyPress;
using tonarik::ReadCode;
using tonarik::TypingGuide;

namespace {

// The worked example: 25 presses over six entries.
const std::u16string WorkedExample(tonarik::testing::WorkedExampleCode);

}  // namespace

class TypingGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void showsTheEntryItsKeysAndTheCounts_data();
  void showsTheEntryItsKeysAndTheCounts();
  void stepsByKey_data();
  void stepsByKey();
  void stepsAskForTheSoundOnlyWhenTicked();
  void followsAnEdit();
  void countsAfterEditsInTheMiddle();
  void pointingMovesWithoutSound();
  void tellsAProblemAtItsEntry();
  void emptyCode();
  void keypadLightsTheKeysToPress();

 private:
  QLabel& label(const char* name) { return *guide->findChild<QLabel*>(QLatin1String(name)); }
  // The code as 開く would put it in: one edit of the whole text.
  void setCode(const std::u16string& code) {
    document->edit({}, [&](tonarik::CodeDocument::Edit& edit) { edit.replaceAll(QString::fromStdU16String(code)); });
  }
  std::unique_ptr<tonarik::CodeDocument> document;
  std::unique_ptr<TypingGuide> guide;
};

void TypingGuideTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void TypingGuideTest::init() {
  document = std::make_unique<tonarik::CodeDocument>();
  setCode(std::u16string(WorkedExample));
  guide = std::make_unique<TypingGuide>(*document);
  guide->show();
  QVERIFY(QTest::qWaitForWindowActive(guide.get()));
}

void TypingGuideTest::cleanup() {
  guide.reset();
  document.reset();
}

void TypingGuideTest::showsTheEntryItsKeysAndTheCounts_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("pressCount");
  QTest::addColumn<QString>("order");
  QTest::newRow("first") << 0 << u"ド 中音域 4分"_qs << u"1 / 6（音符 4・休符 2）"_qs << u"押した回数 0 / 25"_qs
                         << u"押す順: 1"_qs;
  QTest::newRow("repeat") << 1 << u"ド 中音域 8分"_qs << u"2 / 6（音符 4・休符 2）"_qs << u"押した回数 1 / 25"_qs
                          << u"押す順: → 1 *×2"_qs;
  QTest::newRow("low") << 2 << u"ミ 低音域 付点8分"_qs << u"3 / 6（音符 4・休符 2）"_qs << u"押した回数 5 / 25"_qs
                       << u"押す順: 3×2 *"_qs;
  QTest::newRow("sharp") << 3 << u"ファ #あり 高音域 16分"_qs << u"4 / 6（音符 4・休符 2）"_qs
                         << u"押した回数 8 / 25"_qs << u"押す順: 4×6 *×3"_qs;
  QTest::newRow("rest") << 5 << u"休 付点8分"_qs << u"6 / 6（音符 4・休符 2）"_qs << u"押した回数 22 / 25"_qs
                        << u"押す順: → 0 *"_qs;
}

void TypingGuideTest::showsTheEntryItsKeysAndTheCounts() {
  QFETCH(int, entry);
  QFETCH(QString, name);
  QFETCH(QString, number);
  QFETCH(QString, pressCount);
  QFETCH(QString, order);
  QCOMPARE(guide->windowTitle(), u"入力ガイド"_qs);
  guide->moveTo(entry);
  QCOMPARE(label("entryName").text(), name);
  QCOMPARE(label("entryNumber").text(), number);
  QCOMPARE(label("pressCount").text(), pressCount);
  QCOMPARE(label("pressOrder").text(), order);
  QVERIFY(label("problem").text().isEmpty());
}

void TypingGuideTest::stepsByKey_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<QList<int>>("entries");
  QTest::newRow("space and right go on") << QList<int>{Qt::Key_Space, Qt::Key_Right, Qt::Key_Space}
                                         << QList<int>{1, 2, 3};
  QTest::newRow("left and backspace go back")
      << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Backspace} << QList<int>{5, 4, 3};
  QTest::newRow("home and end") << QList<int>{Qt::Key_End, Qt::Key_Home} << QList<int>{5, 0};
  QTest::newRow("no step past either end")
      << QList<int>{Qt::Key_Backspace, Qt::Key_End, Qt::Key_Space} << QList<int>{0, 5, 5};
}

void TypingGuideTest::stepsByKey() {
  QFETCH(QList<int>, keys);
  QFETCH(QList<int>, entries);
  for (qsizetype i = 0; i < keys.size(); ++i) {
    QTest::keyClick(guide.get(), static_cast<Qt::Key>(keys[i]));
    QCOMPARE(guide->currentEntry(), entries[i]);
  }
}

void TypingGuideTest::stepsAskForTheSoundOnlyWhenTicked() {
  QSignalSpy sounds(guide.get(), &TypingGuide::entrySoundRequested);
  QSignalSpy moves(guide.get(), &TypingGuide::currentEntryChanged);
  auto* sound = guide->findChild<QCheckBox*>(u"soundCheck"_qs);
  QCOMPARE(sound->text(), u"音を鳴らす"_qs);
  QVERIFY(sound->isChecked());
  QTest::keyClick(guide.get(), Qt::Key_Space);
  QTest::mouseClick(guide->findChild<QPushButton*>(u"nextButton"_qs), Qt::LeftButton);
  // The last entry sounds again when asked, though the guide stays there.
  QTest::keyClick(guide.get(), Qt::Key_End);
  QTest::keyClick(guide.get(), Qt::Key_End);
  QCOMPARE(sounds.size(), 4);
  QCOMPARE(sounds[0][0].toInt(), 1);
  QCOMPARE(sounds[1][0].toInt(), 2);
  QCOMPARE(sounds[3][0].toInt(), 5);
  QCOMPARE(moves.size(), 3);
  // Space still steps once the check box is clicked: it takes no focus.
  QTest::mouseClick(sound, Qt::LeftButton);
  QVERIFY(!sound->isChecked());
  QTest::keyClick(guide.get(), Qt::Key_Home);
  QTest::keyClick(guide.get(), Qt::Key_Space);
  QCOMPARE(guide->currentEntry(), 1);
  QCOMPARE(sounds.size(), 4);
}

void TypingGuideTest::followsAnEdit() {
  QSignalSpy sounds(guide.get(), &TypingGuide::entrySoundRequested);
  guide->moveTo(2);  // ミ 低音域 付点8分
  // Two entries put in front: the same ミ, two places on.
  setCode(u"5　　6　　" + WorkedExample);
  QCOMPARE(guide->currentEntry(), 4);
  QCOMPARE(label("entryName").text(), u"ミ 低音域 付点8分"_qs);
  QCOMPARE(label("entryNumber").text(), u"5 / 8（音符 6・休符 2）"_qs);
  QCOMPARE(label("pressCount").text(), u"押した回数 7 / 27"_qs);
  // The entry itself deleted: the one after it.
  setCode(u"5　　6　　1　　→　　1　　*×2　　4×6　　*×3");
  QCOMPARE(guide->currentEntry(), 4);
  QCOMPARE(label("entryName").text(), u"ファ #あり 高音域 16分"_qs);
  // The rests went with the end of the code.
  QCOMPARE(label("entryNumber").text(), u"5 / 5（音符 5・休符 0）"_qs);
  QVERIFY(sounds.isEmpty());
}

void TypingGuideTest::countsAfterEditsInTheMiddle() {
  // Edits before, at and after the shown entry; at every entry the guide
  // then shows the counts a guide opened on the edited code shows.
  struct Step {
    const char* what;
    int first, last;
    std::vector<tonarik::CodeNote> notes;
  };
  const tonarik::CodeNote re{1, 0, 1, 2}, sharpFa{3, 1, 2, 0}, rest{tonarik::PitchRest, 0, 0, 3};
  const std::vector<Step> steps = {
      {"two notes for one before it", 1, 1, {re, sharpFa}},
      {"the shown entry changed", 3, 3, {sharpFa}},
      {"one taken away after it", 5, 5, {}},
      {"a rest put in at the start", 0, -1, {rest}},
      {"the last changed", 6, 6, {re}},
  };
  guide->moveTo(3);
  for (const Step& step : steps) {
    document->edit({},
                   [&](tonarik::CodeDocument::Edit& edit) { edit.replaceEntries(step.first, step.last, step.notes); });
    TypingGuide fresh(*document);
    const int count = static_cast<int>(document->reading().entries.size());
    for (int entry : {guide->currentEntry(), 0, count - 1, 2, count / 2}) {
      guide->moveTo(entry);
      fresh.moveTo(entry);
      for (const char* name : {"pressCount", "entryNumber"})
        QVERIFY2(
            label(name).text() == fresh.findChild<QLabel*>(QLatin1String(name))->text(),
            qPrintable(
                QStringLiteral("%1, entry %2: %3").arg(QLatin1String(step.what)).arg(entry).arg(label(name).text())));
    }
  }
}

void TypingGuideTest::pointingMovesWithoutSound() {
  QSignalSpy sounds(guide.get(), &TypingGuide::entrySoundRequested);
  QSignalSpy moves(guide.get(), &TypingGuide::currentEntryChanged);
  guide->moveTo(4);
  guide->moveTo(4);
  guide->moveTo(6);  // past the end: left alone
  guide->moveTo(-1);
  QCOMPARE(guide->currentEntry(), 4);
  QCOMPARE(moves.size(), 1);
  QCOMPARE(moves[0][0].toInt(), 4);
  QVERIFY(sounds.isEmpty());
}

void TypingGuideTest::tellsAProblemAtItsEntry() {
  setCode(u"1　　\nx　　3　　5");
  QCOMPARE(label("entryNumber").text(), u"1 / 3（音符 3・休符 0）"_qs);
  QVERIFY(label("problem").text().isEmpty());
  QTest::keyClick(guide.get(), Qt::Key_Space);
  // Stepped over: the next step is the next entry, and it says why.
  QCOMPARE(label("entryName").text(), u"ミ 中音域 4分"_qs);
  QCOMPARE(label("problem").text(), u"読み飛ばすところ 2行1列: ここに書けない文字です"_qs);
  QTest::keyClick(guide.get(), Qt::Key_Space);
  QCOMPARE(label("entryName").text(), u"ソ 中音域 4分"_qs);
  QVERIFY(label("problem").text().isEmpty());
}

void TypingGuideTest::emptyCode() {
  QSignalSpy moves(guide.get(), &TypingGuide::currentEntryChanged);
  QSignalSpy sounds(guide.get(), &TypingGuide::entrySoundRequested);
  setCode(u"　　");
  QCOMPARE(guide->currentEntry(), -1);
  QCOMPARE(moves.size(), 1);
  QCOMPARE(moves[0][0].toInt(), -1);
  QCOMPARE(label("entryName").text(), u"コードに音符がありません"_qs);
  QCOMPARE(label("entryNumber").text(), u"0 / 0（音符 0・休符 0）"_qs);
  QCOMPARE(label("pressCount").text(), u"押した回数 0 / 0"_qs);
  QTest::keyClick(guide.get(), Qt::Key_Space);
  QCOMPARE(guide->currentEntry(), -1);
  QVERIFY(sounds.isEmpty());
  QVERIFY(guide->findChild<KeypadWidget*>()->presses().empty());
}

void TypingGuideTest::keypadLightsTheKeysToPress() {
  guide->moveTo(1);  // → 1 *×2
  auto* keypad = guide->findChild<KeypadWidget*>();
  QCOMPARE(keypad->presses(), (std::vector<KeyPress>{{u'→', 1}, {u'1', 1}, {u'*', 2}}));
  const QImage picture = keypad->grab().toImage();
  const qreal scale = picture.devicePixelRatio();
  auto colourAt = [&](char16_t key) -> QColor {
    const QRectF rect = keypad->keyRect(key);
    if (rect.isEmpty()) return Qt::transparent;
    // Just inside the key's lower right corner: off its label and count.
    const QPointF inside = rect.bottomRight() - QPointF(rect.width() * 0.12, rect.height() * 0.2);
    return picture.pixelColor((inside * scale).toPoint());
  };
  for (char16_t lit : {u'→', u'1', u'*'}) QCOMPARE(colourAt(lit), KeypadWidget::litColour());
  for (char16_t dark : {u'2', u'0', u'#', u'9'}) QVERIFY(colourAt(dark) != KeypadWidget::litColour());
}

QTEST_MAIN(TypingGuideTest)
#include "typing_guide_test.moc"
