// 演奏 > 歌って入力 with stand-ins for the input and the output: no input
// device, a melody sung in and taken as one undoable edit, the count-in,
// the level meter, and a dialog closed without taking anything.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "application_setup.h"
#include "entry_composer.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "note_composer.h"
#include "recording_services.h"
#include "rendered_samples.h"
#include "sing_in_dialog.h"
#include "tone_renderer.h"
#include "widget_lookup.h"

using tonarik::MainWindow;
using tonarik::SingInDialog;
using tonarik::testing::CatchMessage;
using tonarik::testing::RecordingAudioInput;
using tonarik::testing::RecordingAudioOutput;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;
using tonarik::testing::WhenModal;

namespace {

constexpr int Rate = 44100;

// ド レ ミ ミ ソ 休 ラ ソ, as the program plays it at `tempo`.
const std::vector<tonarik::CodeNote> Tune = {
    {0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 2}, {2, 0, 0, 3}, {4, 0, 0, 1}, {7, 0, 0, 2}, {5, 0, 0, 0}, {4, 0, 0, 6},
};

std::vector<float> Sung(const std::vector<tonarik::CodeNote>& notes, int tempo) {
  std::vector<float> samples = tonarik::testing::RenderedSamples(notes, {tempo, tonarik::Waveform::Triangle, Rate});
  samples.insert(samples.end(), Rate / 4, 0.0f);
  return samples;
}

std::vector<float> Silence(double seconds) { return tonarik::testing::SilentSamples(seconds, Rate); }

using tonarik::testing::ControlNamed;

}  // namespace

class SingInTest : public QObject {
  Q_OBJECT

 private:
  RecordingShellService m_shell;
  RecordingFileService m_files;
  RecordingAudioOutput m_output;
  RecordingAudioInput m_input;
  std::unique_ptr<MainWindow> m_window;

  QPlainTextEdit& text1() { return tonarik::testing::ControlNamed<QPlainTextEdit>(*m_window, "Text1"); }
  QString status() { return tonarik::testing::ControlNamed<QLabel>(*m_window, "Label7").text(); }
  void singIn() { tonarik::testing::ControlNamed<QAction>(*m_window, "Sng").trigger(); }

 private slots:
  void initTestCase() { tonarik::SetUpApplication(*qApp); }
  void init() {
    m_output = RecordingAudioOutput();
    m_input = RecordingAudioInput();
    m_window = std::make_unique<MainWindow>(m_shell, m_files, m_output);
    m_window->useAudioInput(m_input);
    m_window->show();
  }
  void cleanup() { m_window.reset(); }

  void withoutAnInputSaysSoAndChangesNothing() {
    m_input.startError = u"録音の装置（マイク）がありません。"_qs;
    text1().setPlainText(u"1　　"_qs);
    ShownMessage shown;
    auto message = CatchMessage(shown);
    singIn();
    QVERIFY(message->seen());
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.title, u"歌って入力"_qs);
    QCOMPARE(shown.text, u"録音する装置が見つかりません。\n録音の装置（マイク）がありません。"_qs);
    QCOMPARE(text1().toPlainText(), u"1　　"_qs);
    QCOMPARE(m_output.starts, 0);
  }

  void aSungMelodyIsTakenAsOneEdit() {
    text1().setPlainText(u"1　　"_qs);
    QString shownCode;
    QString dialogStatus;
    int meter = 0;
    std::int64_t countInSamples = 0;
    WhenModal<SingInDialog> sing([&](SingInDialog& dialog) {
      QVERIFY(m_input.recording());
      // Heard before 録音: the meter moves, nothing is kept.
      m_input.push(Sung({{4, 0, 2, 0}}, 120));
      QTRY_VERIFY(ControlNamed<QProgressBar>(dialog, "levelMeter").value() > 0);
      meter = ControlNamed<QProgressBar>(dialog, "levelMeter").value();
      ControlNamed<QPushButton>(dialog, "recordButton").click();
      // Four clicks, a beat each at the playback tempo.
      QCOMPARE(m_output.starts, 1);
      m_output.advanceTo(Rate * 10);
      countInSamples = static_cast<std::int64_t>(m_output.queued.size());
      // The clicks as the microphone hears them, then the tune.
      std::vector<float> heard = Silence(2.0);
      const std::vector<float> tune = Sung(Tune, 120);
      heard.insert(heard.end(), tune.begin(), tune.end());
      m_input.push(heard);
      QTRY_VERIFY(ControlNamed<QLabel>(dialog, "statusLabel").text().startsWith(u"録音しています"_qs));
      ControlNamed<QPushButton>(dialog, "stopButton").click();
      shownCode = ControlNamed<QPlainTextEdit>(dialog, "codeView").toPlainText();
      dialogStatus = ControlNamed<QLabel>(dialog, "statusLabel").text();
      ControlNamed<QPushButton>(dialog, "takeButton").click();
    });
    ShownMessage shown;
    auto message = CatchMessage(shown);
    const std::int32_t lastPitch = m_window->lastPitch();
    singIn();
    QVERIFY(sing.seen());
    QVERIFY(meter > 40);
    QCOMPARE(countInSamples, std::int64_t{2 * Rate});
    const QString code = QString::fromStdU16String(tonarik::ComposeEntries(Tune, true, tonarik::NoLastPitch).text);
    QCOMPARE(shownCode, code);
    QCOMPARE(dialogStatus, u"7 個の音符が見つかりました（テンポ 120）。取り込むでコードに加えます。"_qs);
    // Appended after the code there, as the enter button would have.
    QCOMPARE(text1().toPlainText(),
             u"1　　"_qs + QString::fromStdU16String(tonarik::ComposeEntries(Tune, false, lastPitch).text));
    QCOMPARE(status(), u"7 個の音符を読み込みました（テンポ 120）。"_qs);
    QVERIFY(!m_input.recording());
    QVERIFY(!message->seen());
    text1().undo();
    QCOMPARE(text1().toPlainText(), u"1　　"_qs);
  }

  void theTempoEstimatedAndClosingTakesNothing() {
    QString dialogStatus;
    WhenModal<SingInDialog> sing([&](SingInDialog& dialog) {
      dialog.findChild<QWidget*>(u"automaticTempo"_qs)->setProperty("checked", true);
      ControlNamed<QPushButton>(dialog, "recordButton").click();
      std::vector<float> heard = Silence(2.0);
      const std::vector<float> tune = Sung(Tune, 90);
      heard.insert(heard.end(), tune.begin(), tune.end());
      m_input.push(heard);
      QTRY_VERIFY(ControlNamed<QLabel>(dialog, "statusLabel").text().startsWith(u"録音しています"_qs));
      ControlNamed<QPushButton>(dialog, "stopButton").click();
      dialogStatus = ControlNamed<QLabel>(dialog, "statusLabel").text();
      ControlNamed<QPushButton>(dialog, "closeButton").click();
    });
    singIn();
    QVERIFY(sing.seen());
    QCOMPARE(dialogStatus, u"7 個の音符が見つかりました（テンポ 90、推定）。取り込むでコードに加えます。"_qs);
    QCOMPARE(text1().toPlainText(), QString());
    QCOMPARE(status(), QString());
    QVERIFY(!m_input.recording());
  }

  void silenceSaysNoNotes() {
    QString dialogStatus;
    bool takeEnabled = true;
    WhenModal<SingInDialog> sing([&](SingInDialog& dialog) {
      ControlNamed<QPushButton>(dialog, "recordButton").click();
      m_input.push(Silence(4.0));
      QTRY_VERIFY(ControlNamed<QLabel>(dialog, "statusLabel").text().startsWith(u"録音しています"_qs));
      ControlNamed<QPushButton>(dialog, "stopButton").click();
      dialogStatus = ControlNamed<QLabel>(dialog, "statusLabel").text();
      takeEnabled = ControlNamed<QPushButton>(dialog, "takeButton").isEnabled();
      dialog.reject();
    });
    singIn();
    QVERIFY(sing.seen());
    QCOMPARE(dialogStatus, u"録音に音符が見つかりませんでした（無音か雑音だけです）"_qs);
    QVERIFY(!takeEnabled);
  }
};

QTEST_MAIN(SingInTest)
#include "sing_in_test.moc"
