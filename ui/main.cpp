// The program: sets up the application and shows the main window, and one
// more for each unsaved code text another window left behind.
#include <QApplication>

#include "application_setup.h"
#include "file_service.h"
#include "main_window.h"
#include "shell_service.h"
#include "state_folder.h"
#include "termination_signals.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  tonarik::EndCleanlyOnTermination(app);
  auto shell = tonarik::MakeSystemShellService();
  auto files = tonarik::MakeSystemFileService();
  auto state = tonarik::MakeSystemStateFolder();
  const auto windows = tonarik::OpenStartWindows(*shell, *files, *state);
  // The recent files and the places of the piano roll and the guide go with
  // the first window; the others bring back code left behind.
  windows.front()->rememberIn(*state);
  return app.exec();
}
