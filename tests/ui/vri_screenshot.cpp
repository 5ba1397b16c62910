// Shows the About window on a real display and saves a picture of it as the
// X server shows it. Used by scripts/screenshot for the README; takes the PNG
// path as its argument.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "application_setup.h"
#include "recording_services.h"
#include "vri.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  tonarik::setUpApplication(app);
  tonarik::testing::RecordingShellService shell;
  tonarik::Vri vri(shell);

  // The window only returns from its modal loop once closed, so the picture
  // is taken from inside that loop, after the X server has had time to map
  // and paint it.
  const QString path = QString::fromLocal8Bit(argv[1]);
  bool saved = false;
  QTimer::singleShot(1000, &vri, [&] {
    const QPixmap shot = vri.screen()->grabWindow(vri.winId());
    saved = !shot.isNull() && shot.save(path, "PNG");
    vri.close();
  });
  vri.showModally();

  if (!saved) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
