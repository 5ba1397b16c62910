// Opens a code file of about the size given (in MiB, 16 at most) through
// 開く, as a user would, writes "ready" on standard output once the window
// has shown it, and then idles until it is ended. scripts/bench-idle reads
// its processor time from /proc/PID/stat meanwhile. With --bare the same
// text goes into a bare QPlainTextEdit with the same wrap settings instead
// of the main window: the anchor.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "application_setup.h"
#include "bare_text_box.h"
#include "code_file.h"
#include "code_reader.h"
#include "main_window.h"
#include "recording_services.h"
#include "sample_melody.h"

namespace {

// The sample melody's code, one long line as saved code files are, just
// under `bytes` in the code file's encoding.
std::string CodeFileOfSize(std::size_t bytes) {
  const std::u16string unit = tonarik::bench::SampleCodeText(1000);
  const std::string unitBytes = tonarik::CodeFileBytes(unit).value();
  std::string file;
  file.reserve(bytes);
  while (file.size() + unitBytes.size() <= bytes) file += unitBytes;
  return file;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
  const double mebibytes = argc > (bare ? 2 : 1) ? std::atof(argv[bare ? 2 : 1]) : 16.0;
  const std::string bytes = CodeFileOfSize(
      std::min<std::size_t>(static_cast<std::size_t>(mebibytes * 1024 * 1024), tonarik::MaxCodeFileBytes));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return 1;
  file.close();

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  files.openAnswer = tonarik::ChosenFile{path, 0};
  tonarik::MainWindow window(shell, files);
  QPlainTextEdit bareText;
  if (bare) {
    tonarik::bench::ShowCodeFileLikeText1(bareText, bytes);
    bareText.activateWindow();
    bareText.setFocus();
  } else {
    window.show();
    window.activateWindow();
    window.findChild<QAction*>(QStringLiteral("Opn"))->trigger();
  }
  // Once everything queued by the open has run.
  QTimer::singleShot(500, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
