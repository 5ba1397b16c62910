// The half of the live 歌って入力 test that needs the program's code
// (sing_in_e2e_test.sh runs the sound server around it):
//   render FILE         writes the test melody as a WAV file
//   sing FILE PLAYER…   opens 演奏 > 歌って入力 on the system's input and
//                       output, presses 録音, runs PLAYER… (which plays FILE
//                       into the input) once the count-in is over, presses
//                       停止 and 取り込む, and compares the code taken with
//                       the offline import of FILE at the same tempo: the
//                       notes must match with an F-measure of 0.95 or more
//   reopen              opens 演奏 > 歌って入力 and closes it at once, says
//                       "closed", waits for a line on standard input (the
//                       sound server restarted meanwhile), opens it again
//                       and says "opened", or "message: TEXT" for what the
//                       window showed instead
//   lose                opens 演奏 > 歌って入力, presses 録音, says
//                       "recording" once the count-in is over (the test
//                       then kills or stops the sound server), and says
//                       "stopped: TEXT" for what the dialog shows when the
//                       recording ends by itself, or "still: TEXT" if it
//                       has not within 15 s
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "application_setup.h"
#include "audio_file.h"
#include "code_reader.h"
#include "entry_composer.h"
#include "main_window.h"
#include "melody_import.h"
#include "note_composer.h"
#include "note_tables.h"
#include "note_values.h"
#include "recording_services.h"
#include "sing_in_dialog.h"
#include "tone_renderer.h"

namespace {

using tonarik::CodeNote;

constexpr int Tempo = 120;  // the window's playback tempo, which the dialog proposes
constexpr double LeastF = 0.95;

// Every length but the whole, a rest, leaps and repeated notes.
const std::vector<CodeNote> Melody = {
    {0, 0, 0, 0}, {0, 0, 0, 2}, {2, 0, 0, 2}, {4, 0, 0, 1}, {4, 0, 0, 3}, {0, 0, 2, 7}, {7, 0, 0, 2},
    {5, 0, 0, 2}, {3, 1, 0, 3}, {4, 0, 0, 3}, {2, 0, 0, 2}, {6, 0, 1, 2}, {0, 0, 0, 5},
};

int Render(const char* path) {
  tonarik::ToneSettings tone;
  tone.tempoBpm = Tempo;
  tone.waveform = tonarik::Waveform::Triangle;
  if (const auto written = tonarik::WriteAudioFile(path, Melody, tone, tonarik::AudioFileFormat::Wav); !written) {
    std::fprintf(stderr, "cannot render: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}

// Each note of a code as its pitch (index, sharp, register) and its onset
// in 16ths from the first note's.
std::vector<std::pair<int, long long>> NotesOf(const std::u16string& code) {
  std::vector<std::pair<int, long long>> notes;
  long long at = 0;
  long long first = -1;
  for (const tonarik::CodeEntry& entry : tonarik::ReadCode(code).entries) {
    const CodeNote& note = entry.note;
    if (note.pitchIndex != tonarik::PitchRest) {
      if (first < 0) first = at;
      notes.emplace_back(note.pitchIndex * 100 + note.sharpIndex * 10 + note.registerIndex, at - first);
    }
    at += tonarik::LengthSixteenths(note.lengthIndex);
  }
  return notes;
}

double FMeasure(const std::vector<std::pair<int, long long>>& found,
                const std::vector<std::pair<int, long long>>& wanted) {
  std::vector<bool> used(wanted.size(), false);
  int matched = 0;
  for (const auto& note : found) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (!used[i] && wanted[i] == note) {
        used[i] = true;
        ++matched;
        break;
      }
    }
  }
  if (matched == 0) return 0;
  const double precision = static_cast<double>(matched) / static_cast<double>(found.size());
  const double recall = static_cast<double>(matched) / static_cast<double>(wanted.size());
  return 2 * precision * recall / (precision + recall);
}

int Sing(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  const QString file = QString::fromLocal8Bit(argv[2]);
  QStringList player;
  for (int i = 3; i < argc; ++i) player << QString::fromLocal8Bit(argv[i]);

  QFile melodyFile(file);
  if (!melodyFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  const QByteArray bytes = melodyFile.readAll();
  tonarik::RecordingChoices choices;
  choices.tempoBpm = Tempo;
  const auto offline =
      tonarik::ImportMelody(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                            tonarik::MelodyFormat::Recording, tonarik::ImportChoices{{}, choices, {}});
  if (!offline) {
    std::fprintf(stderr, "the offline analysis failed: %s\n",
                 qPrintable(QString::fromStdU16String(tonarik::ImportFailureLine(offline.error()))));
    return 1;
  }
  const std::u16string offlineCode = tonarik::ComposeEntries(offline->notes, true, tonarik::NoLastPitch).text;

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();

  int status = 1;
  QProcess playing;
  QTimer step;
  enum class Stage { Opening, CountingIn, Playing, Done } stage = Stage::Opening;
  QObject::connect(&step, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // What the fitting changed is told after 取り込む, and is no failure.
      if (stage == Stage::Done && box->icon() == QMessageBox::Information) {
        box->accept();
        return;
      }
      std::fprintf(stderr, "message shown: %s\n", qPrintable(box->text()));
      box->reject();
      QCoreApplication::exit(1);
      return;
    }
    auto* dialog = qobject_cast<tonarik::SingInDialog*>(modal);
    if (!dialog) return;
    auto* statusLabel = dialog->findChild<QLabel*>(QStringLiteral("statusLabel"));
    switch (stage) {
      case Stage::Opening:
        dialog->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
        stage = Stage::CountingIn;
        break;
      case Stage::CountingIn:
        if (!statusLabel->text().startsWith(QStringLiteral("録音しています"))) break;
        playing.start(player.takeFirst(), player);
        stage = Stage::Playing;
        break;
      case Stage::Playing:
        if (playing.state() != QProcess::NotRunning) break;
        if (playing.exitStatus() != QProcess::NormalExit || playing.exitCode() != 0) {
          std::fprintf(stderr, "the player failed: %s\n", playing.readAllStandardError().constData());
          QCoreApplication::exit(1);
          return;
        }
        // What the server still holds, then the analysis.
        step.stop();
        QTimer::singleShot(700, [&, dialog, statusLabel] {
          dialog->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
          auto* take = dialog->findChild<QPushButton*>(QStringLiteral("takeButton"));
          if (!take->isEnabled()) {
            std::fprintf(stderr, "nothing to take: %s\n", qPrintable(statusLabel->text()));
            QCoreApplication::exit(1);
            return;
          }
          take->click();
          stage = Stage::Done;
          step.start();
        });
        break;
      case Stage::Done:
        break;
    }
  });
  // Once the dialog has closed with the melody taken.
  QObject::connect(&step, &QTimer::timeout, [&] {
    if (stage != Stage::Done || QApplication::activeModalWidget()) return;
    const std::u16string live =
        window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().toStdU16String();
    const double f = FMeasure(NotesOf(live), NotesOf(offlineCode));
    std::printf("offline: %s\nlive:    %s\nF = %.3f\n", qPrintable(QString::fromStdU16String(offlineCode)),
                qPrintable(QString::fromStdU16String(live)), f);
    status = f >= LeastF ? 0 : 1;
    QCoreApplication::exit(status);
  });
  QTimer::singleShot(60'000, [&] {
    std::fprintf(stderr, "the test did not end within 60 s\n");
    QCoreApplication::exit(1);
  });
  step.start(20);
  QTimer::singleShot(0, [&] { window.findChild<QAction*>(QStringLiteral("Sng"))->trigger(); });
  const int code = app.exec();
  playing.kill();
  playing.waitForFinished();
  return code;
}

int Reopen(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();
  int opened = 0;
  // Each look closes what the 歌って入力 opened: its dialog, or the message
  // that came instead.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      std::printf("message: %s\n", qPrintable(box->text().replace(u'\n', u' ')));
      box->reject();
    } else if (auto* dialog = qobject_cast<tonarik::SingInDialog*>(modal); dialog && dialog->isVisible()) {
      if (++opened == 1) {
        // The first records a moment, as a user trying the microphone.
        look.stop();
        dialog->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
        QTimer::singleShot(1500, [&look, dialog] {
          dialog->reject();
          std::printf("closed\n");
          std::fflush(stdout);
          look.start();
        });
        return;
      }
      std::printf("opened\n");
      dialog->reject();
    } else {
      return;
    }
    std::fflush(stdout);
  });
  look.start(20);
  QAction* singIn = window.findChild<QAction*>(QStringLiteral("Sng"));
  QTimer::singleShot(0, [&] {
    singIn->trigger();
    // The second time once standard input says so, then the end.
    std::thread([&app, singIn] {
      std::string line;
      std::getline(std::cin, line);
      QMetaObject::invokeMethod(&app, [singIn] {
        singIn->trigger();
        QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
      });
    }).detach();
  });
  return app.exec();
}

int Lose(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();
  bool recording = false;
  QLabel* status = nullptr;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      std::printf("message: %s\n", qPrintable(box->text().replace(u'\n', u' ')));
      QCoreApplication::exit(1);
      return;
    }
    auto* dialog = qobject_cast<tonarik::SingInDialog*>(modal);
    if (!dialog || !dialog->isVisible()) return;
    if (!status) {
      status = dialog->findChild<QLabel*>(QStringLiteral("statusLabel"));
      dialog->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
      return;
    }
    const QString text = status->text();
    if (!recording && text.startsWith(QStringLiteral("録音しています"))) {
      recording = true;
      std::printf("recording\n");
      std::fflush(stdout);
    } else if (recording && text.startsWith(QStringLiteral("録音が途中で止まりました"))) {
      std::printf("stopped: %s\n", qPrintable(text));
      dialog->reject();
      QCoreApplication::exit(0);
    }
  });
  look.start(20);
  QTimer::singleShot(15'000, [&] {
    std::printf("still: %s\n", status ? qPrintable(status->text()) : "no dialog");
    QCoreApplication::exit(1);
  });
  QTimer::singleShot(0, [&] { window.findChild<QAction*>(QStringLiteral("Sng"))->trigger(); });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "render" && argc == 3) return Render(argv[2]);
  if (command == "sing" && argc >= 4) return Sing(argc, argv);
  if (command == "reopen" && argc == 2) return Reopen(argc, argv);
  if (command == "lose" && argc == 2) return Lose(argc, argv);
  std::fprintf(stderr, "usage: %s render FILE | sing FILE PLAYER... | reopen | lose\n", argv[0]);
  return 2;
}
