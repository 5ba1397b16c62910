#include <QFileDialog>
#include <QStringList>

#include "save_file_service.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

class QtSaveFileService final : public SaveFileService {
 public:
  std::optional<QString> askSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    QFileDialog dialog(parent, title);
    // Qt's own dialog looks and behaves the same on every desktop, and
    // without a default suffix a name typed without extension stays as typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.selectFile(proposedFileName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
  }

  std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) override {
    return replaceWholeFile(path, bytes);
  }
};

}  // namespace

std::unique_ptr<SaveFileService> makeSystemSaveFileService() { return std::make_unique<QtSaveFileService>(); }

}  // namespace tonarik
