// The state folder on Windows: the user's local application data folder.
#include <QDir>
#include <QStandardPaths>

#include "state_folder.h"

namespace tonarik {
namespace {

class LocalAppDataFolder final : public StateFolder {
 public:
  QString path() const override {
    // On Windows the generic data location is %LOCALAPPDATA%, the folder
    // that stays on this machine.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tonarik"));
  }
};

}  // namespace

std::unique_ptr<StateFolder> MakeSystemStateFolder() { return std::make_unique<LocalAppDataFolder>(); }

}  // namespace tonarik
