// The roll as a musician's editor, on a real main window offscreen: split
// and join, the phone's digit keys and #, the note touched heard, Space and
// Shift+Space, each checked on the code text and on what the recording
// output was asked to sound; and a transcription repaired with the keyboard
// alone.
#include <QAction>
#include <QTest>
#include <functional>
#include <vector>

#include "code_reader.h"
#include "note_editing.h"
#include "roll_fixture.h"
#include "tone_renderer.h"

using tonarik::CodeNote;
using tonarik::testing::RollFixture;

namespace {

QString NoteFaultText(tonarik::NoteEditFault fault) {
  return QString::fromStdU16String(std::u16string(tonarik::NoteEditFaultText(fault)));
}

// The samples one note sounds for at the playback's settings.
std::int64_t SamplesOf(const QString& code) {
  const QStringView view(code);
  std::vector<CodeNote> notes;
  for (const auto& entry : tonarik::ReadCode({view.utf16(), static_cast<std::size_t>(view.size())}).entries)
    notes.push_back(entry.note);
  const auto timeline = tonarik::Timeline(notes, tonarik::ToneSettings{});
  return timeline.back().lastSample + 1;
}

}  // namespace

class PianoRollMusicTest : public QObject {
  Q_OBJECT

 private slots:
  void splitJoinAndThePhonesKeys();
  void altClickSplitsWhereItPoints();
  void auditionOnAndOff();
  void spacePlaysAndShiftSpaceLoops();
  void transcriptionRepairedWithTheKeyboard();
};

// One sequence on the worked example, each step checked on the whole text,
// the entry selected, the status line, and whether a note was sounded.
void PianoRollMusicTest::splitJoinAndThePhonesKeys() {
  RollFixture f(u"1　　→　　1　　*×2　　3×2　　*　　"_qs);
  f.cursorToEnd();
  const auto shift = Qt::ShiftModifier;
  struct Step {
    const char* name;
    std::function<void()> act;
    QString text;
    QString selected;
    QString status;  // empty: the selection's summary
    bool sounded;
  };
  const Step steps[] = {
      {"S with nothing selected", [&] { f.key(Qt::Key_S); }, u"1　　→　　1　　*×2　　3×2　　*　　"_qs, u""_qs,
       tonarik::testing::RollSelectFirst, false},
      {"Home, S: 4分 into two 8分",
       [&] {
         f.key(Qt::Key_Home);
         f.key(Qt::Key_S);
       },
       u"1　　*×2　　→　　1　　*×2　　→　　1　　*×2　　3×2　　*　　"_qs,
       u"1　　*×2"_qs,
       {},
       true},
      {"Left, Shift+Right, J: joined again",
       [&] {
         f.key(Qt::Key_Left);
         f.key(Qt::Key_Right, shift);
         f.key(Qt::Key_J);
       },
       u"1　　→　　1　　*×2　　3×2　　*　　"_qs,
       u"1"_qs,
       {},
       true},
      {"J on one note", [&] { f.key(Qt::Key_J); }, u"1　　→　　1　　*×2　　3×2　　*　　"_qs, u"1"_qs,
       NoteFaultText(tonarik::NoteEditFault::JoinTooFew), false},
      {"Shift+End, J: other pitches",
       [&] {
         f.key(Qt::Key_End, shift);
         f.key(Qt::Key_J);
       },
       u"1　　→　　1　　*×2　　3×2　　*　　"_qs,
       {},
       NoteFaultText(tonarik::NoteEditFault::JoinOtherPitch),
       false},
      {"End, S: 付点8分 into 8分 and 16分",
       [&] {
         f.key(Qt::Key_End);
         f.key(Qt::Key_S);
       },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　"_qs,
       u"3×2　　*×3"_qs,
       {},
       true},
      {"S on a 16分", [&] { f.key(Qt::Key_S); }, u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　"_qs,
       u"3×2　　*×3"_qs, NoteFaultText(tonarik::NoteEditFault::NoSplit), false},
      {"5: ソ after ミ in 低音域, the length before",
       [&] { f.key(Qt::Key_5); },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×3　　*×3　　"_qs,
       u"5×3　　*×3"_qs,
       {},
       true},
      {"#: its sharp",
       [&] { f.key(Qt::Key_NumberSign, shift); },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×4　　*×3　　"_qs,
       u"5×4　　*×3"_qs,
       {},
       true},
      {"Shift+Up: an octave up as entered",
       [&] { f.key(Qt::Key_Up, shift); },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×2　　*×3　　"_qs,
       u"5×2　　*×3"_qs,
       {},
       true},
      {"3, then #: ミ has none",
       [&] {
         f.key(Qt::Key_3);
         f.key(Qt::Key_NumberSign, shift);
       },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×2　　*×3　　3　　*×3　　"_qs, u"3　　*×3"_qs,
       NoteFaultText(tonarik::NoteEditFault::NoSharp), true},
      {"0: a rest",
       [&] { f.key(Qt::Key_0); },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×2　　*×3　　3　　*×3　　0　　*×3　　"_qs,
       u"0　　*×3"_qs,
       {},
       true},
      {"Ctrl+Z three times",
       [&] {
         for (int i = 0; i < 3; ++i) f.key(Qt::Key_Z, Qt::ControlModifier);
       },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×4　　*×3　　"_qs,
       {},
       {},
       false},
      {"Ctrl+Y",
       [&] { f.key(Qt::Key_Y, Qt::ControlModifier); },
       u"1　　→　　1　　*×2　　3×2　　*×2　　→　　3×2　　*×3　　5×2　　*×3　　"_qs,
       {},
       {},
       false},
  };
  for (const Step& step : steps) {
    const int startsBefore = f.audio.starts;
    step.act();
    QVERIFY2(f.text.toPlainText() == step.text, step.name);
    if (!step.selected.isNull()) QVERIFY2(f.selected() == step.selected, step.name);
    QVERIFY2(f.roll->status() == (step.status.isEmpty() ? f.selectionSummary() : step.status), step.name);
    QVERIFY2((f.audio.starts > startsBefore) == step.sounded, step.name);
  }
}

void PianoRollMusicTest::altClickSplitsWhereItPoints() {
  RollFixture f(u"1　　*×7　　2　　*×4"_qs);
  // 付点4分 is six 16ths: Alt at the second 16th's line gives 8分 + 4分.
  const QRect rect = f.view().entryRect(0);
  const QPoint at(rect.left() + 2 * f.view().columnWidth(), rect.center().y());
  QTest::mouseClick(f.view().viewport(), Qt::LeftButton, Qt::AltModifier, at);
  QCOMPARE(f.text.toPlainText(), u"1　　*×2　　→　　1　　2　　*×4"_qs);
  QCOMPARE(f.selected(), u"1"_qs);
  // Where the parts would be no lengths (全 as five 16ths and eleven),
  // nothing changes.
  const QRect whole = f.view().entryRect(2);
  QTest::mouseClick(f.view().viewport(), Qt::LeftButton, Qt::AltModifier,
                    QPoint(whole.left() + 5 * f.view().columnWidth(), whole.center().y()));
  QCOMPARE(f.text.toPlainText(), u"1　　*×2　　→　　1　　2　　*×4"_qs);
  QCOMPARE(f.roll->status(), NoteFaultText(tonarik::NoteEditFault::NoSplitThere));
}

void PianoRollMusicTest::auditionOnAndOff() {
  RollFixture f(u"1　　2　　*×6　　3"_qs);
  auto& audition = *f.roll->findChild<QAction*>(u"rollAudition"_qs);
  QVERIFY(audition.isChecked());
  QCOMPARE(audition.text(), u"音を鳴らす"_qs);
  // A click sounds the note clicked, once: its own length of samples.
  QTest::mouseClick(f.view().viewport(), Qt::LeftButton, {}, f.centreOf(1));
  QCOMPARE(f.audio.starts, 1);
  f.audio.advanceTo(10'000'000);
  QCOMPARE(static_cast<std::int64_t>(f.audio.queued.size()), SamplesOf(u"2　　*×6"_qs));
  // A step and a change sound the note stepped to or changed.
  f.key(Qt::Key_Right);
  QCOMPARE(f.audio.starts, 2);
  f.key(Qt::Key_Up, Qt::ControlModifier);
  QCOMPARE(f.audio.starts, 3);
  audition.trigger();
  QVERIFY(!audition.isChecked());
  f.key(Qt::Key_Left);
  f.key(Qt::Key_Up);
  QTest::mouseClick(f.view().viewport(), Qt::LeftButton, {}, f.centreOf(0));
  QCOMPARE(f.audio.starts, 3);
}

void PianoRollMusicTest::spacePlaysAndShiftSpaceLoops() {
  RollFixture f(u"1　　2　　3　　4"_qs);
  f.roll->findChild<QAction*>(u"rollAudition"_qs)->setChecked(false);
  // Space with one note selected: from it to the end; again: stop.
  f.key(Qt::Key_Home);
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Space);
  QVERIFY(f.audio.sounding());
  f.audio.advanceTo(10'000'000);
  QCOMPARE(static_cast<std::int64_t>(f.audio.queued.size()), SamplesOf(u"2　　3　　4"_qs));
  f.key(Qt::Key_Space);
  QVERIFY(!f.audio.sounding());
  // Shift+Space on two notes: those two, again at each end, until Space.
  f.key(Qt::Key_Right, Qt::ShiftModifier);
  f.key(Qt::Key_Space, Qt::ShiftModifier);
  QCOMPARE(f.audio.starts, 2);
  const std::int64_t twoNotes = SamplesOf(u"2　　3"_qs);
  f.audio.advanceTo(twoNotes + 1);
  QCOMPARE(static_cast<std::int64_t>(f.audio.queued.size()), twoNotes);
  QTRY_COMPARE(f.audio.starts, 3);
  f.audio.advanceTo(10);
  QTRY_COMPARE(f.form.codeDocument().highlight(tonarik::CodeDocument::Highlight::Sounding), 1);
  f.key(Qt::Key_Space);
  QVERIFY(!f.audio.sounding());
  f.audio.advanceTo(twoNotes + 1);
  QTest::qWait(50);
  QCOMPARE(f.audio.starts, 3);
}

// A 24-note melody as a transcription gives it: three notes that are two
// (ファ8 ファ8, ソ4 ソ4, レ8 レ8 heard as one), three pairs that are one note
// heard twice (ラ2, ミ4, ド2), two notes in the wrong octave and two of the
// wrong length. The keyboard alone repairs it, every key counted.
void PianoRollMusicTest::transcriptionRepairedWithTheKeyboard() {
  const QString right =
      u"1　　2　　3　　→　　3　　4　　*×2　　→　　4　　*×2　　5　　6　　*×6　　"
      u"5　　→　　5　　4　　3　　2　　*×2　　→　　2　　*×2　　3　　1　　*×6　　"
      u"→　　1　　3　　5　　1×5　　6　　*×2　　→　　6　　*×2　　5　　1　　*×6　　"_qs;
  const QString heard =
      u"1　　2×3　　3　　→　　3　　*　　4　　5　　6　　→　　6　　"
      u"5　　*×6　　4×5　　3　　*×2　　→　　3　　*×2　　2　　3　　*×7　　1　　→　　1　　"
      u"→　　1　　3　　5　　1×5　　6　　*×2　　→　　6　　*×2　　5　　1　　*×6　　"_qs;
  RollFixture f(heard);
  f.cursorToEnd();
  f.roll->findChild<QAction*>(u"rollAudition"_qs)->setChecked(false);
  const auto shift = Qt::ShiftModifier;
  const auto control = Qt::ControlModifier;
  int keys = 0;
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i, ++keys) f.key(key, modifiers);
  };
  press(Qt::Key_Right, {}, 2);   // the first step selects ド, the second the low レ
  press(Qt::Key_Up, shift);      // レ an octave up
  press(Qt::Key_Right, {}, 2);   // the second ミ, 付点8分
  press(Qt::Key_Up, control);    // to 4分
  press(Qt::Key_Right);          // ファ4
  press(Qt::Key_S);              // ファ8 ファ8, the second selected
  press(Qt::Key_Right, {}, 2);   // past ソ to ラ
  press(Qt::Key_Right, shift);   // and the ラ after it
  press(Qt::Key_J);              // ラ2
  press(Qt::Key_Right);          // ソ2
  press(Qt::Key_S);              // ソ4 ソ4
  press(Qt::Key_Right);          // 高音域のファ
  press(Qt::Key_Down, shift);    // down an octave
  press(Qt::Key_Right);          // ミ8
  press(Qt::Key_Right, shift);   // and the ミ8 after it
  press(Qt::Key_J);              // ミ4
  press(Qt::Key_Right);          // レ4
  press(Qt::Key_S);              // レ8 レ8
  press(Qt::Key_Right);          // ミ, 付点4分
  press(Qt::Key_Down, control);  // to 4分
  press(Qt::Key_Right);          // ド
  press(Qt::Key_Right, shift);   // and the ド after it
  press(Qt::Key_J);              // ド2
  QCOMPARE(f.text.toPlainText(), right);
  QVERIFY2(keys <= 30, qPrintable(QString::number(keys)));
}

QTEST_MAIN(PianoRollMusicTest)
#include "piano_roll_music_test.moc"
