// Shows the main window and its piano roll on a real display with a short
// melody over the three registers, a few notes selected and one sounding
// (the output's clock stands still on it), and saves a picture of the roll.
// Used by scripts/screenshot for the README; takes the PNG path as its
// argument.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "code_document.h"
#include "entry_composer.h"
#include "main_window.h"
#include "note_values.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "screenshot_start.h"
#include "tone_renderer.h"

namespace {

// A made-up tune: semitones from C3 and LengthTable indexes (-1: a rest).
struct Step {
  int semitone;
  std::int16_t length;
};
constexpr Step Tune[] = {
    {12, 0}, {16, 2}, {19, 2}, {24, 0}, {23, 2}, {21, 2}, {19, 6}, {-1, 0}, {17, 0}, {21, 0},
    {24, 2}, {26, 2}, {28, 7}, {26, 2}, {24, 6}, {-1, 2}, {12, 2}, {7, 0},  {9, 2},  {11, 2},
    {12, 0}, {14, 3}, {16, 3}, {17, 2}, {19, 0}, {31, 2}, {29, 2}, {28, 0}, {24, 4},
};
constexpr int SoundingEntry = 12;
constexpr int SelectedFirst = 16, SelectedLast = 19;

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  std::vector<tonarik::CodeNote> notes;
  for (const Step& step : Tune)
    notes.push_back(step.semitone < 0 ? tonarik::CodeNote{7, 0, 0, step.length}
                                      : tonarik::NoteAtSemitone(step.semitone, step.length));

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::testing::RecordingAudioOutput audio;
  tonarik::MainWindow window(shell, files, audio);
  auto& text = *window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  text.setPlainText(QString::fromStdU16String(tonarik::ComposeEntries(notes, true, tonarik::NoLastPitch).text));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  window.findChild<QAction*>(QStringLiteral("Roll"))->trigger();
  auto* roll = window.findChild<tonarik::PianoRollWindow*>(QStringLiteral("PianoRoll"));
  if (!roll || !QTest::qWaitForWindowExposed(roll)) return 1;
  roll->resize(900, 620);
  QTest::qWait(300);

  const std::vector<tonarik::EntryTiming> timeline = tonarik::Timeline(notes, tonarik::ToneSettings{});
  window.findChild<QAction*>(QStringLiteral("Ply"))->trigger();
  audio.advanceTo((timeline[SoundingEntry].firstSample + timeline[SoundingEntry].lastSample) / 2);
  QTest::qWait(300);
  window.codeDocument().selectEntries(SelectedFirst, SelectedLast);
  // The playback asks the clock every few milliseconds; let it and the X server catch up.
  QTest::qWait(500);

  const QPixmap shot = roll->screen()->grabWindow(roll->winId());
  window.findChild<QAction*>(QStringLiteral("Stp"))->trigger();
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
