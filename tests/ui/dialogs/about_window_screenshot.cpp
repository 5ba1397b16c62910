// Shows the About window on a real display and saves a picture of it as the
// X server shows it. Used by scripts/screenshot for the README; takes the PNG
// path as its argument.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "about_window.h"
#include "recording_services.h"
#include "screenshot_start.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (!tonarik::testing::StartScreenshot(app, argc, argv)) return 2;
  tonarik::testing::RecordingShellService shell;
  tonarik::AboutWindow about(shell);

  // The window only returns from its modal loop once closed, so the picture
  // is taken from inside that loop, after the X server has had time to map
  // and paint it.
  const QString path = QString::fromLocal8Bit(argv[1]);
  bool saved = false;
  QTimer::singleShot(1000, &about, [&] {
    const QPixmap shot = about.screen()->grabWindow(about.winId());
    saved = !shot.isNull() && shot.save(path, "PNG");
    about.close();
  });
  about.showModally();

  if (!saved) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
