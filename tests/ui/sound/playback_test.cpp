// The 演奏 menu of the main window: what is played and highlighted, against
// an audio output whose clock the test moves; the tempo and timbre.
#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <vector>

#include "dialog_start_folder.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "playback_window.h"
#include "recording_services.h"
#include "timbres.h"
#include "tone_renderer.h"

using tonarik::CodeNote;
using tonarik::ToneSettings;
using tonarik::Waveform;
using tonarik::testing::CatchMessage;
using tonarik::testing::ShownMessage;
using tonarik::testing::Span;
using tonarik::testing::WhenModal;
using Window = tonarik::testing::PlaybackWindow;

namespace {

// Pitch, sharp, register, length by the tables' indexes.
constexpr CodeNote Do{0, 0, 0, 0}, Mi{2, 0, 0, 0}, So{4, 0, 0, 0}, Rest8{7, 0, 0, 2}, HighDo8{0, 0, 2, 2};

}  // namespace

class PlaybackTest : public QObject {
  Q_OBJECT

 private slots:
  void playsAndHighlightsEntryByEntry_data();
  void playsAndHighlightsEntryByEntry();
  void stopEditAndReplay();
  void problemsUnderlinedUntilTheTextChanges();
  void nothingToPlay_data();
  void nothingToPlay();
  void noDeviceWarnsAndChangesNothing();
  void tempoAndTimbreLast();
};

void PlaybackTest::playsAndHighlightsEntryByEntry_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<Span>("selection");  // (-1, -1): none
  QTest::addColumn<std::vector<CodeNote>>("notes");
  QTest::addColumn<QList<Span>>("highlights");

  QTest::newRow("whole text") << u"1　3　5"_qs << Span{-1, -1} << std::vector{Do, Mi, So}
                              << QList<Span>{{0, 1}, {2, 3}, {4, 5}};
  QTest::newRow("lengths, rest, high register, line break")
      << u"1×5　*×2　0\n*×2　1×5　*×2"_qs << Span{-1, -1} << std::vector{HighDo8, Rest8, HighDo8}
      << QList<Span>{{0, 7}, {8, 13}, {14, 21}};
  QTest::newRow("selection plays only the entries inside it")
      << u"1　3　5　1"_qs << Span{1, 6} << std::vector{Mi, So} << QList<Span>{{2, 3}, {4, 5}};
  QTest::newRow("selection backwards") << u"1　3　5　1"_qs << Span{5, 0} << std::vector{Do, Mi, So}
                                       << QList<Span>{{0, 1}, {2, 3}, {4, 5}};
}

void PlaybackTest::playsAndHighlightsEntryByEntry() {
  QFETCH(QString, code);
  QFETCH(Span, selection);
  QFETCH(std::vector<CodeNote>, notes);
  QFETCH(QList<Span>, highlights);
  Window window(code);
  window.select(selection);
  const QTextCursor userCursor = window.text.textCursor();

  window.trigger("Ply");
  QVERIFY(window.audio.sounding());
  const ToneSettings settings;
  const auto timeline = tonarik::Timeline(notes, settings);
  QCOMPARE(timeline.size(), std::size_t(highlights.size()));
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    window.audio.advanceTo(timeline[i].firstSample);
    QTRY_COMPARE(window.sounding(), highlights[qsizetype(i)]);
    window.audio.advanceTo(timeline[i].lastSample);
    QTest::qWait(20);
    QCOMPARE(window.sounding(), highlights[qsizetype(i)]);
  }
  window.audio.advanceTo(timeline.back().lastSample + 1);
  QTRY_VERIFY(!window.audio.sounding());
  QCOMPARE(window.sounding(), Span(-1, -1));
  QCOMPARE(window.audio.queued, tonarik::RenderAll(notes, settings));
  QCOMPARE(window.text.textCursor(), userCursor);
  QCOMPARE(window.text.toPlainText(), code);
}

void PlaybackTest::stopEditAndReplay() {
  Window window(u"1　3　5"_qs);
  const auto timeline = tonarik::Timeline(std::vector{Do, Mi, So}, ToneSettings{});

  // 停止 ends the sound and the highlight at once.
  window.trigger("Ply");
  window.audio.advanceTo(timeline[1].firstSample);
  QTRY_COMPARE(window.sounding(), Span(2, 3));
  window.trigger("Stp");
  QVERIFY(!window.audio.sounding());
  QCOMPARE(window.sounding(), Span(-1, -1));

  // 再生 while playing starts from the start again.
  window.trigger("Ply");
  window.audio.advanceTo(timeline[2].firstSample);
  QTRY_COMPARE(window.sounding(), Span(4, 5));
  window.trigger("Ply");
  QCOMPARE(window.audio.starts, 3);
  QCOMPARE(window.sounding(), Span(0, 1));
  QCOMPARE(window.audio.playedSamples(), 0);

  // An edit ends the sound of the text as it was.
  QTest::keyClick(&window.text, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&window.text, Qt::Key_1);
  QVERIFY(!window.audio.sounding());
  QCOMPARE(window.sounding(), Span(-1, -1));
}

void PlaybackTest::problemsUnderlinedUntilTheTextChanges() {
  Window window(u"1　Q　5\n3　#"_qs);
  window.trigger("Ply");
  QCOMPARE(window.status.text(), u"1行3列: ここに書けない文字です"_qs);
  QCOMPARE(window.underlined(), (QList<Span>{{2, 3}, {8, 9}}));
  // The readable entries play.
  window.audio.advanceTo(1'000'000'000);
  QTRY_VERIFY(!window.audio.sounding());
  QCOMPARE(window.audio.queued, tonarik::RenderAll(std::vector{Do, So, Mi}, ToneSettings{}));
  QCOMPARE(window.underlined().size(), 2);

  window.text.textCursor().insertText(u"1"_qs);
  QCOMPARE(window.underlined(), QList<Span>());
  // Once the text reads well, the problem's status goes, not a note's.
  window.text.setPlainText(u"1　3"_qs);
  window.trigger("Ply");
  QCOMPARE(window.status.text(), QString());

  // A file that is no code at all: the first thousand problems are marked,
  // not one mark per character of a long text.
  window.text.setPlainText(QString(u"Q　"_qs).repeated(5000));
  window.trigger("Ply");
  QCOMPARE(window.underlined().size(), 1000);
  QCOMPARE(window.underlined().front(), (Span{0, 1}));
  QCOMPARE(window.status.text(), u"1行1列: ここに書けない文字です"_qs);
}

void PlaybackTest::nothingToPlay_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<Span>("selection");
  QTest::addColumn<QString>("status");
  QTest::newRow("empty") << QString() << Span{-1, -1} << u"再生する音符がありません。"_qs;
  QTest::newRow("blanks only") << u"　\n　"_qs << Span{-1, -1} << u"再生する音符がありません。"_qs;
  QTest::newRow("selection between entries") << u"1　　3"_qs << Span{1, 3} << u"選択した範囲に音符がありません。"_qs;
  QTest::newRow("selection cuts the only entry")
      << u"1　*×2"_qs << Span{0, 2} << u"選択した範囲に音符がありません。"_qs;
}

void PlaybackTest::nothingToPlay() {
  QFETCH(QString, code);
  QFETCH(Span, selection);
  QFETCH(QString, status);
  Window window(code);
  window.select(selection);
  window.trigger("Ply");
  QCOMPARE(window.audio.starts, 0);
  QCOMPARE(window.status.text(), status);
}

void PlaybackTest::noDeviceWarnsAndChangesNothing() {
  Window window(u"1　3　5"_qs);
  window.status.setText(u"4分音符のドで、中音域、#なしを入力しました"_qs);
  window.audio.startError = u"音声の出力先がありません。"_qs;
  ShownMessage shown;
  auto watch = CatchMessage(shown);
  window.trigger("Ply");
  QVERIFY(watch->seen());
  QCOMPARE(shown.icon, QMessageBox::Warning);
  QCOMPARE(shown.text, u"音を出す装置が見つかりません。\n音声の出力先がありません。"_qs);
  QCOMPARE(window.status.text(), u"4分音符のドで、中音域、#なしを入力しました"_qs);
  QCOMPARE(window.text.toPlainText(), u"1　3　5"_qs);
  QCOMPARE(window.sounding(), Span(-1, -1));

  // A device that goes away in the middle is told as well.
  window.audio.startError.reset();
  window.audio.failureAnswer = u"音声の出力が止まりました。"_qs;
  ShownMessage stopped;
  auto watchStopped = CatchMessage(stopped);
  window.trigger("Ply");
  QTRY_VERIFY(watchStopped->seen());
  QCOMPARE(stopped.text, u"音が途中で止まりました。\n音声の出力が止まりました。"_qs);
  QVERIFY(!window.audio.sounding());
  QCOMPARE(window.sounding(), Span(-1, -1));
}

void PlaybackTest::tempoAndTimbreLast() {
  Window window(u"1　3"_qs);
  int proposed = 0;
  QString label;
  WhenModal<QInputDialog> answer([&](QInputDialog& dialog) {
    proposed = dialog.intValue();
    label = dialog.labelText();
    QCOMPARE(dialog.windowTitle(), u"テンポ"_qs);
    dialog.setIntValue(200);
    dialog.accept();
  });
  window.trigger("Tmp");
  QVERIFY(answer.seen());
  QCOMPARE(proposed, 120);
  QCOMPARE(label, u"テンポ（1分間の4分音符の数、30～300）:"_qs);
  QCOMPARE(window.status.text(), u"テンポを 200 にしました（再生と書き出しに使います）。"_qs);

  // A tempo outside the range is refused in a message, never cut to the
  // nearest end; the dialog comes back with what was typed.
  for (const int typed : {500, 29}) {
    ShownMessage refusal;
    std::unique_ptr<WhenModal<QMessageBox>> refusalWatch;
    std::unique_ptr<WhenModal<QInputDialog>> again;
    int proposedAfterRefusal = 0;
    WhenModal<QInputDialog> tooFar([&](QInputDialog& dialog) {
      refusalWatch = CatchMessage(refusal);
      again = std::make_unique<WhenModal<QInputDialog>>([&](QInputDialog& next) {
        proposedAfterRefusal = next.intValue();
        next.reject();
      });
      dialog.setIntValue(typed);
      dialog.accept();
    });
    window.trigger("Tmp");
    QVERIFY(tooFar.seen() && refusalWatch && refusalWatch->seen() && again->seen());
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    QCOMPARE(refusal.text, u"テンポ %1 は使えません。30～300 で入れてください。"_qs.arg(typed));
    QCOMPARE(proposedAfterRefusal, typed);
    QCOMPARE(window.form.playbackTempoBpm(), 200);
  }

  // The form's 音色 items are the rows of the table of timbres, in its order.
  QStringList items;
  for (const QAction* action : window.form.findChild<QMenu*>(u"Wav"_qs)->actions()) items.append(action->text());
  QStringList rows;
  for (const tonarik::TimbreRow& row : tonarik::Timbres) rows.append(QString::fromUtf8(row.shownName));
  QCOMPARE(items, rows);
  window.trigger("WavSine");
  QVERIFY(!window.form.findChild<QAction*>(u"WavSquare"_qs)->isChecked());
  window.trigger("WavTriangle");
  QVERIFY(!window.form.findChild<QAction*>(u"WavSine"_qs)->isChecked());

  // A cancelled dialog keeps the tempo.
  int proposedAgain = 0;
  WhenModal<QInputDialog> cancel([&](QInputDialog& dialog) {
    proposedAgain = dialog.intValue();
    dialog.reject();
  });
  window.trigger("Tmp");
  QVERIFY(cancel.seen());
  QCOMPARE(proposedAgain, 200);

  window.trigger("Ply");
  window.audio.advanceTo(1'000'000'000);
  QTRY_VERIFY(!window.audio.sounding());
  QCOMPARE(window.audio.queued, tonarik::RenderAll(std::vector{Do, Mi}, ToneSettings{200, Waveform::Triangle}));
}

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"
