// 演奏 > 電話機の演奏を確かめる with a stand-in input: a phone's playing with
// a slip recorded from its first sound to 3 s of silence, its difference
// listed, chosen and marked until the next edit; a matching recording
// taken from a file where there is no input.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "application_setup.h"
#include "audio_file.h"
#include "code_document.h"
#include "entry_composer.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "note_composer.h"
#include "playing_check_dialog.h"
#include "recording_services.h"
#include "rendered_samples.h"
#include "tone_renderer.h"
#include "widget_lookup.h"

using tonarik::CodeNote;
using tonarik::MainWindow;
using tonarik::PlayingCheckDialog;
using tonarik::testing::RecordingAudioInput;
using tonarik::testing::RecordingAudioOutput;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::WhenModal;

namespace {

constexpr int Rate = 44100;

// ド レ ミ ファ ソ ソ ラ 休 シ ド(高).
const std::vector<CodeNote> Tune = {{0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 2}, {3, 0, 0, 0}, {4, 0, 0, 2},
                                    {4, 0, 0, 2}, {5, 0, 0, 0}, {7, 0, 0, 2}, {6, 0, 0, 2}, {0, 0, 2, 6}};

// The phone playing `notes` at 144, as the microphone hears it.
std::vector<float> Played(const std::vector<CodeNote>& notes) {
  return tonarik::testing::RenderedSamples(notes, {144, tonarik::Waveform::Square, Rate});
}

std::vector<float> Silence(double seconds) { return tonarik::testing::SilentSamples(seconds, Rate); }

using tonarik::testing::ControlNamed;

}  // namespace

class PlayingCheckTest : public QObject {
  Q_OBJECT

 private:
  RecordingShellService m_shell;
  RecordingFileService m_files;
  RecordingAudioOutput m_output;
  RecordingAudioInput m_input;
  std::unique_ptr<MainWindow> m_window;

  QPlainTextEdit& text1() { return tonarik::testing::ControlNamed<QPlainTextEdit>(*m_window, "Text1"); }
  void check() { tonarik::testing::ControlNamed<QAction>(*m_window, "Chk").trigger(); }

 private slots:
  void initTestCase() { tonarik::SetUpApplication(*qApp); }
  void init() {
    m_output = RecordingAudioOutput();
    m_input = RecordingAudioInput();
    m_window = std::make_unique<MainWindow>(m_shell, m_files, m_output);
    m_window->useAudioInput(m_input);
    m_window->show();
    text1().setPlainText(QString::fromStdU16String(tonarik::ComposeEntries(Tune, true, tonarik::NoLastPitch).text));
  }
  void cleanup() { m_window.reset(); }

  void aSlipIsListedChosenAndMarkedUntilTheNextEdit() {
    // ミ pressed twice: ミ 低音域.
    std::vector<CodeNote> slipped = Tune;
    slipped[2].registerIndex = 1;
    QString waiting;
    QString verdict;
    QStringList items;
    WhenModal<PlayingCheckDialog> dialogShown([&](PlayingCheckDialog& dialog) {
      ControlNamed<QPushButton>(dialog, "recordButton").click();
      // Silence before the phone starts is no part of the recording; 3 s of
      // it after the melody end the recording.
      m_input.push(Silence(1.0));
      QTest::qWait(100);
      waiting = ControlNamed<QLabel>(dialog, "statusLabel").text();
      std::vector<float> heard = Played(slipped);
      const std::vector<float> after = Silence(3.2);
      heard.insert(heard.end(), after.begin(), after.end());
      m_input.push(heard);
      QTRY_VERIFY_WITH_TIMEOUT(ControlNamed<QLabel>(dialog, "statusLabel").text().startsWith(u"違いが"_qs), 10000);
      verdict = ControlNamed<QLabel>(dialog, "statusLabel").text();
      auto& list = ControlNamed<QListWidget>(dialog, "differenceList");
      for (int row = 0; row < list.count(); ++row) items.append(list.item(row)->text());
      list.setCurrentRow(0);
      dialog.reject();
    });
    check();
    QVERIFY(dialogShown.seen());
    QCOMPARE(waiting, u"電話機の音を待っています…"_qs);
    QVERIFY2(verdict.startsWith(u"違いが 1 か所あります（電話機のテンポ 約 14"_qs), qPrintable(verdict));
    QCOMPARE(items, QStringList{u"3番目（1行12列）: 3 のところを 3×2 と押したようです"_qs});
    // Chosen: the cursor on the entry, which the roll and the guide follow.
    tonarik::CodeDocument& document = m_window->codeDocument();
    QCOMPARE(document.selectedEntries(), std::make_pair(2, 2));
    QCOMPARE(text1().textCursor().selectedText(), u"3　　*×2"_qs);
    QCOMPARE(document.markedDifferences(), std::vector<int>{2});
    QVERIFY(!m_input.recording());
    text1().moveCursor(QTextCursor::End);
    text1().insertPlainText(u"1　　"_qs);
    QVERIFY(document.markedDifferences().empty());
  }

  void aMatchingRecordingFileWithoutAnInput() {
    m_input.startError = u"録音の装置（マイク）がありません。"_qs;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"phone.wav"_qs);
    QVERIFY(tonarik::WriteAudioFile(path.toStdString(), Tune, {132, tonarik::Waveform::Sine, Rate},
                                    tonarik::AudioFileFormat::Wav));
    m_files.openAnswer = tonarik::ChosenFile{path, 0};
    QString before;
    bool recordEnabled = true;
    QString verdict;
    int listed = -1;
    WhenModal<PlayingCheckDialog> dialogShown([&](PlayingCheckDialog& dialog) {
      before = ControlNamed<QLabel>(dialog, "statusLabel").text();
      recordEnabled = ControlNamed<QPushButton>(dialog, "recordButton").isEnabled();
      ControlNamed<QPushButton>(dialog, "fileButton").click();
      verdict = ControlNamed<QLabel>(dialog, "statusLabel").text();
      listed = ControlNamed<QListWidget>(dialog, "differenceList").count();
      dialog.reject();
    });
    check();
    QVERIFY(dialogShown.seen());
    QCOMPARE(
        before,
        u"録音する装置が見つかりません（録音の装置（マイク）がありません。）。録音ファイルから確かめられます。"_qs);
    QVERIFY(!recordEnabled);
    QCOMPARE(m_files.dialogCalls.size(), 1);
    QCOMPARE(m_files.dialogCalls[0].filter, u"録音 (*.wav *.flac *.ogg *.opus *.mp3)"_qs);
    QCOMPARE(verdict, u"一致しました（9 音符）（電話機のテンポ 約 132）"_qs);
    QCOMPARE(listed, 0);
    QVERIFY(m_window->codeDocument().markedDifferences().empty());
  }
};

QTEST_MAIN(PlayingCheckTest)
#include "playing_check_test.moc"
