#pragma once
// "Open this file or address with the system's handler", as the help and
// About commands need it. Tests swap in a recorder.

#include <QString>
#include <memory>

namespace tonarik {

class ShellService {
 public:
  static constexpr int ShowNormal = 5;  // SW_SHOW

  virtual ~ShellService() = default;

  // Opens `file` with `verb`, with the desktop window as owner and no
  // parameters. A relative `file` with an empty `directory` is looked up in
  // the working directory of the moment. The outcome is not reported.
  virtual void shellExecute(const QString& verb, const QString& file, const QString& directory,
                            int showCommand) = 0;
};

std::unique_ptr<ShellService> makeSystemShellService();

}  // namespace tonarik
