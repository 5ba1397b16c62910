// Shows the main window on a real display with a short code, opens ファイル
// and its 最近使ったファイル over a made-up list of recent files, and saves a
// picture of the window and both menus as the X server shows them. Used by
// scripts/screenshot for the README; takes the PNG path as its argument.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "main_window.h"
#include "recording_services.h"
#include "screenshot_start.h"

namespace {

// The list as the window keeps it: one path a line, newest first.
constexpr char RecentList[] =
    "/home/hanako/着メロ/かえるの歌.txt\n"
    "/home/hanako/着メロ/きらきら星.mid\n"
    "/home/hanako/楽譜/ふるさと.musicxml\n"
    "/home/hanako/録音/ハミング.wav\n";

bool WriteRecentList(const QString& folder) {
  QFile file(folder + QStringLiteral("/recent.txt"));
  return file.open(QIODevice::WriteOnly) && file.write(RecentList) == qint64(sizeof RecentList - 1);
}

// The window and every menu open on it, each as the X server shows it, on a
// clear ground as large as they are together.
QPixmap Picture(const QList<const QWidget*>& windows) {
  QRect area;
  for (const QWidget* window : windows) area = area.united(window->frameGeometry());
  QPixmap picture(area.size());
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  for (const QWidget* window : windows)
    painter.drawPixmap(window->frameGeometry().topLeft() - area.topLeft(),
                       window->screen()->grabWindow(window->winId()));
  return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  QTemporaryDir state;
  if (!state.isValid() || !WriteRecentList(state.path())) return 1;
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  window.rememberIn(tonarik::testing::FolderAt(state.path()));
  window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
      ->setPlainText(QStringLiteral("1　　→　　1　　*×2　　3×2　　*　　"));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  auto& fileMenu = *window.findChild<QMenu*>(QStringLiteral("Fe"));
  auto& recentMenu = *window.findChild<QMenu*>(QStringLiteral("RecentFiles"));
  window.menuBar()->setActiveAction(fileMenu.menuAction());
  if (!QTest::qWaitForWindowExposed(&fileMenu)) {
    std::fprintf(stderr, "ファイル did not open\n");
    return 1;
  }
  // 最近使ったファイル chosen and opened from the keyboard.
  fileMenu.setActiveAction(recentMenu.menuAction());
  QTest::keyClick(&fileMenu, Qt::Key_Right);
  if (!QTest::qWaitForWindowExposed(&recentMenu, 2000)) {
    std::fprintf(stderr, "最近使ったファイル did not open\n");
    return 1;
  }
  QTest::qWait(500);

  const QPixmap shot = Picture({&window, &fileMenu, &recentMenu});
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
