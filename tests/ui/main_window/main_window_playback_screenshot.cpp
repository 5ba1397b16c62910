// Shows the main window on a real display, brings in a short MML melody
// through ファイル > 読み込み, plays it into an output whose clock stands
// still in the middle of the melody, and saves a picture of the window with
// the sounding entry highlighted. Used by scripts/screenshot for the README;
// takes the PNG path as its argument.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <string_view>

#include "code_reader.h"
#include "main_window.h"
#include "recording_services.h"
#include "screenshot_start.h"
#include "tone_renderer.h"

namespace {

// A children's song of folk origin, as MML: quarter and half notes, a few
// eighths and rests, all in the middle register, so nothing is adjusted.
constexpr char Melody[] = "t108 l4 o4 cdefedc2 efgagfe2 crcrcrcr l8 ccddeeff l4 edc2\n";
// The entry heard in the picture: the half note ミ that ends the second phrase.
constexpr std::size_t SoundingEntry = 13;

void Trigger(tonarik::MainWindow& window, const char* action) {
  window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  QTemporaryDir folder;
  const QString melodyPath = folder.filePath(QStringLiteral("kaeru.mml"));
  QFile melody(melodyPath);
  if (!folder.isValid() || !melody.open(QIODevice::WriteOnly) || melody.write(Melody) < 0) return 1;
  melody.close();

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::testing::RecordingAudioOutput audio;
  files.openAnswer = tonarik::ChosenFile{melodyPath, 0};
  tonarik::MainWindow window(shell, files, audio);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  // Should the melody ever be adjusted, the report must not hold the picture up.
  QTimer closeReports;
  QObject::connect(&closeReports, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  closeReports.start(100);
  Trigger(window, "Imp");

  auto& text = *window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  const QString code = text.document()->toRawText();
  const tonarik::CodeReading reading =
      tonarik::ReadCode(std::u16string_view(reinterpret_cast<const char16_t*>(code.utf16()), code.size()));
  std::vector<tonarik::CodeNote> notes;
  for (const tonarik::CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  if (notes.size() <= SoundingEntry) {
    std::fprintf(stderr, "the melody came in with %zu notes\n", notes.size());
    return 1;
  }
  tonarik::ToneSettings settings;
  settings.tempoBpm = window.playbackTempoBpm();
  const std::vector<tonarik::EntryTiming> timeline = tonarik::Timeline(notes, settings);

  text.setFocus();
  Trigger(window, "Ply");
  audio.advanceTo((timeline[SoundingEntry].firstSample + timeline[SoundingEntry].lastSample) / 2);
  // The playback asks the clock every few milliseconds; let it and the X server catch up.
  QTest::qWait(500);

  const QPixmap shot = window.screen()->grabWindow(window.winId());
  Trigger(window, "Stp");
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
