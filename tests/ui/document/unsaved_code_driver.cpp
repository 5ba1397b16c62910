// The halves of the end-to-end test of the kept code that need the window
// (unsaved_code_e2e_test.sh kills, signals and restarts them), set up as the
// program sets itself up, with the system's state folder:
//   edit TEXT   types TEXT into the code text, says "edited" on standard
//               output and waits to be killed or signalled
//   show        writes, for each window the start opened, the code text and
//               the status line it brought back, one a line, and ends by 終了
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "application_setup.h"
#include "file_service.h"
#include "main_window.h"
#include "recording_services.h"
#include "state_folder.h"
#include "termination_signals.h"

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (!(mode == "edit" && argc == 3) && !(mode == "show" && argc == 2)) {
    std::fprintf(stderr, "usage: %s edit TEXT | show\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::EndCleanlyOnTermination(app);
  tonarik::testing::RecordingShellService shell;
  auto files = tonarik::MakeSystemFileService();
  auto state = tonarik::MakeSystemStateFolder();
  const auto windows = tonarik::OpenStartWindows(shell, *files, *state);
  QTimer::singleShot(0, [&] {
    if (mode == "edit") {
      auto* text = windows.back()->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
      // Key by key, each with its character, as a keyboard with an input
      // method sends them (QTest's own key clicks know ASCII only).
      for (const QChar c : QString::fromUtf8(argv[2])) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(text, &press);
      }
      std::printf("edited\n");
      std::fflush(stdout);
      return;
    }
    for (const auto& window : windows)
      std::printf("%s\n%s\n",
                  window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().toUtf8().constData(),
                  window->findChild<QLabel*>(QStringLiteral("Label7"))->text().toUtf8().constData());
    std::fflush(stdout);
    windows.front()->findChild<QAction*>(QStringLiteral("Bye"))->trigger();
  });
  return app.exec();
}
