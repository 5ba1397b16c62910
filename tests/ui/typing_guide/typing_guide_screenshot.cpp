// Shows the main window with the worked example and 表示 > 入力ガイド opened
// over it, steps the guide to the third entry as a user would and saves a
// picture of both windows as the X server shows them. Used by
// scripts/screenshot for the README; takes the PNG path as its argument.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "main_window.h"
#include "recording_services.h"
#include "screenshot_start.h"
#include "typing_guide.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::testing::RecordingAudioOutput audio;
  tonarik::MainWindow window(shell, files, audio);
  window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
      ->setPlainText(QStringLiteral("1　　→　　1　　*×2　　3×2　　*　　4×6　　*×3　　0　　*×4　　→　　0　　*×1　　"));
  window.move(0, 0);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  window.findChild<QAction*>(QStringLiteral("Gid"))->trigger();
  auto* guide = window.findChild<tonarik::TypingGuide*>();
  guide->resize(300, 441 + 20);
  guide->move(window.frameGeometry().right() + 8, 0);
  if (!QTest::qWaitForWindowExposed(guide)) return 1;
  QTest::keyClick(guide, Qt::Key_Space);
  QTest::keyClick(guide, Qt::Key_Space);
  QTest::qWait(500);

  // The two windows side by side on one picture.
  const QPixmap main = window.screen()->grabWindow(window.winId());
  const QPixmap side = guide->screen()->grabWindow(guide->winId());
  QPixmap shot(main.width() + 8 + side.width(), std::max(main.height(), side.height()));
  shot.fill(Qt::white);
  QPainter painter(&shot);
  painter.drawPixmap(0, 0, main);
  painter.drawPixmap(main.width() + 8, 0, side);
  painter.end();
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
