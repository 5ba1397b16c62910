#include "shell_service.h"

namespace tonarik {
namespace {
class DesktopShellService final : public ShellService {
 public:
  void shellExecute(const QString&, const QString&, const QString&, int) override {}
};
}  // namespace

std::unique_ptr<ShellService> makeSystemShellService() { return std::make_unique<DesktopShellService>(); }

}  // namespace tonarik
