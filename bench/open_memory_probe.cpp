// Opens the code file FILE through 開く, as a user would, prints the status
// line once the window has shown it, and ends: scripts/bench-open-memory
// runs it under GNU time for its peak memory. With --bare the same text goes
// into a bare QPlainTextEdit with the same wrap settings instead: the
// anchor, what the toolkit alone takes for the text.
// Usage: tonarik_open_memory_probe [--bare] FILE
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "application_setup.h"
#include "bare_text_box.h"
#include "code_file.h"
#include "main_window.h"
#include "recording_services.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  const bool bare = argc > 2 && std::strcmp(argv[1], "--bare") == 0;
  if (argc != (bare ? 3 : 2)) {
    std::fprintf(stderr, "usage: %s [--bare] FILE\n", argv[0]);
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[bare ? 2 : 1]);
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  files.openAnswer = tonarik::ChosenFile{path, 0};
  tonarik::MainWindow window(shell, files);
  QPlainTextEdit bareText;
  if (bare) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = file.readAll();
    tonarik::bench::ShowCodeFileLikeText1(bareText,
                                          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } else {
    window.show();
    window.findChild<QAction*>(QStringLiteral("Opn"))->trigger();
  }
  // Once everything queued by the open has run.
  QTimer::singleShot(200, [&] {
    std::printf("%s\n",
                bare ? "bare" : window.findChild<QLabel*>(QStringLiteral("Label7"))->text().toUtf8().constData());
    QApplication::quit();
  });
  return app.exec();
}
