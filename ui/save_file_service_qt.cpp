#include "save_file_service.h"

namespace tonarik {
namespace {
class QtSaveFileService final : public SaveFileService {
 public:
  std::optional<QString> askSaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> writeFile(const QString&, const QByteArray&) override { return std::nullopt; }
};
}  // namespace

std::unique_ptr<SaveFileService> makeSystemSaveFileService() { return std::make_unique<QtSaveFileService>(); }

}  // namespace tonarik
