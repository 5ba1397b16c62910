// The program: sets up the application and shows the main window, and one
// more for each unsaved code text another window left behind.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "application_setup.h"
#include "file_service.h"
#include "main_window.h"
#include "program_command_line.h"
#include "shell_service.h"
#include "state_folder.h"
#include "termination_signals.h"

int main(int argc, char* argv[]) {
  // Before QApplication, which without a display would only abort.
  if (const auto answer = tonarik::ProgramCommandLineAnswer({argv + 1, argv + argc})) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::EndCleanlyOnTermination(app);
  auto shell = tonarik::MakeSystemShellService();
  auto files = tonarik::MakeSystemFileService();
  auto state = tonarik::MakeSystemStateFolder();
  const auto windows = tonarik::OpenStartWindows(*shell, *files, *state);
  // The recent files and the places of the piano roll and the guide go with
  // the first window; the others bring back code left behind.
  tonarik::MainWindow& window = *windows.front();
  window.rememberIn(*state);
  // The file a desktop or a terminal gives, once the window is up, so that
  // its messages and progress have a window to stand on.
  if (const QStringList files = app.arguments().mid(1); !files.isEmpty())
    QTimer::singleShot(0, &window, [&window, file = files.front()] { window.openGivenFile(file); });
  return app.exec();
}
