// The state folder of the XDG base directories, for every system but Windows.
#include <QDir>
#include <QFileInfo>

#include "state_folder.h"

namespace tonarik {
namespace {

class XdgStateFolder final : public StateFolder {
 public:
  QString path() const override {
    // A relative value is invalid by the XDG rules and is ignored.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !configured.isEmpty() && QFileInfo(configured).isAbsolute()
                             ? configured
                             : QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("tonarik"));
  }
};

}  // namespace

std::unique_ptr<StateFolder> MakeSystemStateFolder() { return std::make_unique<XdgStateFolder>(); }

}  // namespace tonarik
