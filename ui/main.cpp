// The program: sets up the application and shows the main window.
#include <QApplication>

#include "application_setup.h"
#include "file_service.h"
#include "main_window.h"
#include "shell_service.h"
#include "state_folder.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  auto shell = tonarik::MakeSystemShellService();
  auto files = tonarik::MakeSystemFileService();
  auto state = tonarik::MakeSystemStateFolder();
  tonarik::MainWindow window(*shell, *files);
  window.keepUnsavedCodeIn(*state);
  window.show();
  window.rememberIn(*state);
  return app.exec();
}
