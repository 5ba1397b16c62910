#pragma once
// "Open this file or address with the system's handler", as the help and
// About commands need it. Tests swap in a recorder.

#include <QString>
#include <QUrl>
#include <memory>

namespace tonarik {

class ShellService {
 public:
  // The show command of the Windows shell that shows the window at its
  // current size and place.
  static constexpr int SwShow = 5;

  virtual ~ShellService() = default;

  // Opens `file` with `verb`, with the desktop window as owner and no
  // parameters. A relative `file` with an empty `directory` is looked up in
  // the working directory of the moment. The outcome is not reported.
  virtual void shellExecute(const QString& verb, const QString& file, const QString& directory, int showCommand) = 0;
};

std::unique_ptr<ShellService> MakeSystemShellService();

#ifndef Q_OS_WIN
// What the desktop services form hands to the desktop's handler: a web or
// mail address as it stands, anything else as a local file, made absolute
// against `directory` or, when that is empty, against the working directory
// at the moment of the call. An empty `file` gives an empty URL, which
// opens nothing.
QUrl ResolveShellTarget(const QString& file, const QString& directory);
#endif

}  // namespace tonarik
