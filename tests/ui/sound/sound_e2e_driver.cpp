// The halves of the end-to-end sound test that need the program's code
// (sound_e2e_test.sh runs the sound server and the recorder around them):
//   play            plays the test melody through the main window and the
//                   system's audio output, and returns when it has ended
//   serve           one window that takes commands on standard input, one a
//                   line, and answers each on standard output when done:
//                     short        plays the test melody  -> "finished"
//                     long N S     plays a code of N notes for S seconds,
//                                  then stops             -> "stopped"
//                                  (a warning alone where the sound
//                                  stopped by itself before)
//                     quit
//                   a warning instead of the sound answers "warning: TEXT"
//   check FILE      finds the melody's pitches, in order, in FILE (raw
//                   16-bit mono 44,100 Hz as the recorder captured it)
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "application_setup.h"
#include "main_window.h"
#include "note_composer.h"
#include "playback.h"
#include "recording_services.h"
#include "tone_renderer.h"

namespace {

using tonarik::CodeNote;

// ド ミ ソ and the high ド, eighth notes at 120 BPM: a quarter second each.
const QString MelodyCode = QStringLiteral("1　*×2　3　*×2　5　*×2　1×5　*×2");
constexpr std::array<CodeNote, 4> Melody{{{0, 0, 0, 2}, {2, 0, 0, 2}, {4, 0, 0, 2}, {0, 0, 2, 2}}};
constexpr int Rate = tonarik::DefaultSampleRate;
constexpr int EntrySamples = Rate / 4;

int Play(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();
  window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(MelodyCode);

  int status = 0;
  // A warning instead of the sound fails the test with its text.
  QTimer warnings;
  QObject::connect(&warnings, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "warning shown: %s\n", qPrintable(box->text()));
      status = 1;
      box->reject();
      QCoreApplication::exit(1);
    }
  });
  warnings.start(20);
  QTimer::singleShot(20'000, [&] {
    std::fprintf(stderr, "the melody did not end within 20 s\n");
    QCoreApplication::exit(1);
  });
  QTimer::singleShot(0, [&] {
    window.findChild<QAction*>(QStringLiteral("Ply"))->trigger();
    auto* playback = window.findChild<tonarik::Playback*>();
    if (!playback || !playback->isPlaying()) return;  // the warning tells why
    QObject::connect(playback, &tonarik::Playback::finished, [] { QCoreApplication::exit(0); });
  });
  const int code = app.exec();
  return status != 0 ? status : code;
}

// The test melody's notes over and over, `notes` of them, composed as the
// enter button composes them.
QString LongCode(int notes) {
  std::u16string code;
  std::int32_t lastPitch = tonarik::NoLastPitch;
  for (int i = 0; i < notes; ++i) {
    const CodeNote& note = Melody[static_cast<std::size_t>(i) % Melody.size()];
    const tonarik::NoteEntry entry =
        tonarik::ComposeNote(tonarik::NoteChoiceOf(note), tonarik::AutoResetOn, code.empty(), lastPitch);
    for (const auto& piece : entry.pieces) code += piece;
    lastPitch = entry.lastPitch;
  }
  return QString::fromStdU16String(code);
}

void Answer(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int Serve(int argc, char** argv) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();
  auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  QAction* play = window.findChild<QAction*>(QStringLiteral("Ply"));
  QAction* stop = window.findChild<QAction*>(QStringLiteral("Stp"));

  QTimer warnings;
  QObject::connect(&warnings, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Answer("warning: " + box->text().replace(u'\n', u' ').toStdString());
      box->reject();
    }
  });
  warnings.start(20);

  // Plays `code`; `started` runs once it sounds.
  auto start = [&](const QString& code, auto started) {
    if (text->toPlainText() != code) text->setPlainText(code);
    play->trigger();
    auto* playback = window.findChild<tonarik::Playback*>();
    if (playback && playback->isPlaying()) started(*playback);  // else the warning answers
  };
  auto run = [&](const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "short") {
      start(MelodyCode, [](tonarik::Playback& playback) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&playback, &tonarik::Playback::finished, [connection] {
          QObject::disconnect(*connection);
          Answer("finished");
        });
      });
    } else if (command == "long") {
      int notes = 0;
      double seconds = 0;
      words >> notes >> seconds;
      const int milliseconds = static_cast<int>(seconds * 1000);
      start(LongCode(notes), [milliseconds, stop](tonarik::Playback& playback) {
        // The timer stops this play only: a play that ends by itself before
        // (the sound stopped, and the warning answers) takes it along, so it
        // cannot stop a later one.
        auto* timer = new QTimer(&playback);
        timer->setSingleShot(true);
        auto ended = std::make_shared<QMetaObject::Connection>();
        *ended = QObject::connect(&playback, &tonarik::Playback::finished, timer, [timer, ended] {
          QObject::disconnect(*ended);
          timer->deleteLater();
        });
        QObject::connect(timer, &QTimer::timeout, [stop] {
          stop->trigger();
          Answer("stopped");
        });
        timer->start(milliseconds);
      });
    } else if (command == "quit") {
      QCoreApplication::exit(0);
    } else {
      Answer("unknown command: " + line);
    }
  };
  // Standard input is read on a thread of its own; each line runs in the window's.
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) QMetaObject::invokeMethod(&app, [&run, line] { run(line); });
    QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); });
  });
  reader.detach();
  return app.exec();
}

// The strength of `frequency` in `samples` (Goertzel).
double Strength(const std::int16_t* samples, std::size_t count, double frequency) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / Rate);
  double previous = 0, beforePrevious = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double current = samples[i] + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

int Check(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::int16_t> sound(bytes.size() / 2);
  std::memcpy(sound.data(), bytes.data(), sound.size() * 2);

  constexpr int Loud = 2000;
  std::size_t onset = 0;
  while (onset < sound.size() && std::abs(sound[onset]) < Loud) ++onset;
  if (onset + Melody.size() * EntrySamples > sound.size()) {
    std::fprintf(stderr, "%s: %zu samples, sound from %zu: the melody is not all there\n", path, sound.size(), onset);
    return 1;
  }
  // Every pitch the melody could have, the strongest wins.
  std::vector<CodeNote> candidates;
  for (std::int16_t reg = 0; reg < 3; ++reg)
    for (std::int16_t pitch = 0; pitch < 7; ++pitch)
      for (std::int16_t sharp = 0; sharp < 2; ++sharp)
        if (sharp == 0 || (pitch != 2 && pitch != 6)) candidates.push_back({pitch, sharp, reg, 2});

  int failures = 0;
  for (std::size_t i = 0; i < Melody.size(); ++i) {
    // The middle half of each entry: clear of the fades, of the gap and of
    // the few milliseconds a monitor drops at its start.
    const std::int16_t* middle = sound.data() + onset + i * EntrySamples + EntrySamples / 4;
    const std::size_t count = EntrySamples / 2;
    const CodeNote* best = nullptr;
    double bestStrength = -1;
    for (const CodeNote& candidate : candidates) {
      const double s = Strength(middle, count, tonarik::NoteFrequency(candidate));
      if (s > bestStrength) bestStrength = s, best = &candidate;
    }
    const bool right = *best == Melody[i];
    std::printf("entry %zu: heard %.2f Hz, expected %.2f Hz%s\n", i, tonarik::NoteFrequency(*best),
                tonarik::NoteFrequency(Melody[i]), right ? "" : "  WRONG");
    if (!right) ++failures;
  }
  // The end is not cut: the last note sounds until its gap (a 16th of its
  // length) and its fall; a sink stopped when it ran dry would lose what it
  // still held.
  const std::size_t melodyEnd = onset + Melody.size() * EntrySamples;
  std::size_t lastLoud = std::min(melodyEnd + Rate / 10, sound.size() - 1);
  while (lastLoud > onset && std::abs(sound[lastLoud]) < Loud) --lastLoud;
  const std::size_t soundEnd = melodyEnd - EntrySamples / 16;
  std::printf("sound from sample %zu to %zu, its end expected near %zu\n", onset, lastLoud, soundEnd);
  constexpr std::size_t Tolerance = Rate / 100;  // the fall and the samples the monitor dropped
  if (lastLoud + Tolerance < soundEnd || lastLoud > soundEnd + Tolerance) ++failures;
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "play") return Play(argc, argv);
  if (argc == 2 && std::string_view(argv[1]) == "serve") return Serve(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "check") return Check(argv[2]);
  std::fprintf(stderr, "usage: %s play | serve | check FILE\n", argv[0]);
  return 2;
}
