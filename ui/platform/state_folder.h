#pragma once
// Where the program keeps what it must find again at its next start (the
// code text that was not saved), behind a seam so that tests use a folder of
// their own.

#include <QString>
#include <memory>

namespace tonarik {

class StateFolder {
 public:
  virtual ~StateFolder() = default;

  // The program's own folder for such files; it need not exist yet.
  virtual QString path() const = 0;
};

// `$XDG_STATE_HOME/tonarik` (`~/.local/state/tonarik` when unset); on
// Windows `tonarik` in the local application data folder.
std::unique_ptr<StateFolder> MakeSystemStateFolder();

}  // namespace tonarik
