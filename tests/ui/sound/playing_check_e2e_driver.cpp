// The half of the live 電話機の演奏を確かめる test that needs the program's
// code (playing_check_e2e_test.sh runs the sound server around it):
//   render FILE        writes the phone's playing of the test code, with one
//                      press too many on its fourth entry, as a WAV file
//   check PLAYER…      opens 演奏 > 電話機の演奏を確かめる on the system's
//                      input over the test code, presses 録音, runs PLAYER…
//                      (which plays FILE into the input), waits for the
//                      recording to end by itself after the melody, and
//                      checks that the one difference listed is the slip,
//                      chosen it selects the entry and it is marked
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "application_setup.h"
#include "audio_file.h"
#include "code_document.h"
#include "entry_composer.h"
#include "main_window.h"
#include "note_composer.h"
#include "playing_check_dialog.h"
#include "recording_services.h"
#include "tone_renderer.h"

namespace {

using tonarik::CodeNote;

// A phone's own tempo, not the code's.
constexpr int PhoneTempo = 150;

const std::vector<CodeNote> Code = {
    {0, 0, 0, 0}, {0, 0, 0, 2}, {2, 0, 0, 2}, {4, 0, 0, 1}, {4, 0, 0, 3}, {0, 0, 2, 7}, {7, 0, 0, 2},
    {5, 0, 0, 2}, {3, 1, 0, 3}, {4, 0, 0, 3}, {2, 0, 0, 2}, {6, 0, 1, 2}, {0, 0, 0, 5},
};
// ソ pressed twice: ソ #あり.
constexpr std::size_t SlippedEntry = 3;
const QString Expected = QStringLiteral("4番目（1行23列）: 5 のところを 5×2 と押したようです");

int Render(const char* path) {
  std::vector<CodeNote> played = Code;
  played[SlippedEntry].sharpIndex = 1;
  const tonarik::ToneSettings tone{PhoneTempo, tonarik::Waveform::Square, tonarik::DefaultSampleRate};
  if (const auto written = tonarik::WriteAudioFile(path, played, tone, tonarik::AudioFileFormat::Wav); !written) {
    std::fprintf(stderr, "cannot render: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}

int Check(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  QStringList player;
  for (int i = 2; i < argc; ++i) player << QString::fromLocal8Bit(argv[i]);

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
      ->setPlainText(QString::fromStdU16String(tonarik::ComposeEntries(Code, true, tonarik::NoLastPitch).text));
  window.show();

  int status = 1;
  QProcess playing;
  QTimer step;
  bool started = false;
  QObject::connect(&step, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      std::fprintf(stderr, "message shown: %s\n", qPrintable(box->text()));
      box->reject();
      QCoreApplication::exit(1);
      return;
    }
    auto* dialog = qobject_cast<tonarik::PlayingCheckDialog*>(modal);
    if (!dialog) return;
    if (!started) {
      dialog->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
      playing.start(player.takeFirst(), player);
      started = true;
      return;
    }
    const QString text = dialog->findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
    if (!dialog->comparison()) return;
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("differenceList"));
    const QString first = list->count() > 0 ? list->item(0)->text() : QString();
    std::printf("%s\n%s\n", qPrintable(text), qPrintable(first));
    list->setCurrentRow(0);
    const auto& document = window.codeDocument();
    const bool right = text.startsWith(QStringLiteral("違いが 1 か所あります")) && first == Expected &&
                       document.markedDifferences() == std::vector<int>{int(SlippedEntry)} &&
                       document.selectedEntries() == std::make_pair(int(SlippedEntry), int(SlippedEntry));
    status = right ? 0 : 1;
    dialog->reject();
    QCoreApplication::exit(status);
  });
  QTimer::singleShot(60'000, [&] {
    std::fprintf(stderr, "the test did not end within 60 s\n");
    QCoreApplication::exit(1);
  });
  step.start(20);
  QTimer::singleShot(0, [&] { window.findChild<QAction*>(QStringLiteral("Chk"))->trigger(); });
  const int code = app.exec();
  playing.kill();
  playing.waitForFinished();
  return code == 0 ? status : code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "render" && argc == 3) return Render(argv[2]);
  if (command == "check" && argc >= 3) return Check(argc, argv);
  std::fprintf(stderr, "usage: %s render FILE | check PLAYER...\n", argv[0]);
  return 2;
}
