// Shows the main window on a real display, enters a few notes with the mouse
// and saves a picture of the window as the X server shows it. Used by
// scripts/screenshot for the README; takes the PNG path as its argument.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "main_window.h"
#include "recording_services.h"
#include "screenshot_start.h"

namespace {

void ClickRow(QListWidget& list, int row) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  auto& pitches = *window.findChild<QListWidget*>(QStringLiteral("List1"));
  auto& lengths = *window.findChild<QListWidget*>(QStringLiteral("List2"));
  auto& sharp = *window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  auto& octave = *window.findChild<QComboBox*>(QStringLiteral("Combo2"));
  auto& enter = *window.findChild<QPushButton*>(QStringLiteral("Command1"));

  struct Note {
    int pitch, length, sharp, octave;
  };
  // ド 4分, ド 8分, ミ 付点8分 低音域, ファ 16分 高音域 #あり, 休 全, then ソ 4分.
  const Note notes[] = {{0, 0, 0, 0}, {0, 2, 0, 0}, {2, 1, 0, 1}, {3, 3, 1, 2}, {7, 4, 0, 0}, {4, 0, 0, 0}};
  for (const Note& note : notes) {
    ClickRow(pitches, note.pitch);
    ClickRow(lengths, note.length);
    if (sharp.isEnabled()) sharp.setCurrentIndex(note.sharp);
    if (octave.isEnabled()) octave.setCurrentIndex(note.octave);
    QTest::mouseClick(&enter, Qt::LeftButton);
  }
  // Leave the focus where a user would type next, and let the X server catch up.
  window.findChild<QWidget*>(QStringLiteral("Text1"))->setFocus();
  QTest::qWait(500);

  const QPixmap shot = window.screen()->grabWindow(window.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
