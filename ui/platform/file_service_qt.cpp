// The file service with Qt's file dialogs, for every system but Windows.
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <functional>

#include "file_service.h"

namespace tonarik {
namespace {

// Qt's own dialog looks and behaves the same on every desktop, and without a
// default suffix a name typed without extension stays as typed. `start`
// places the dialog where it opens.
std::optional<ChosenFile> AskFile(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode,
                                  const QStringList& filters, const std::function<void(QFileDialog&)>& start) {
  QFileDialog dialog(parent, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  start(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return ChosenFile{chosen.first(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

class QtFileService final : public SystemFileAccess {
 public:
  std::optional<QString> askSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    const auto chosen = askSaveFileNameFiltered(parent, title, {filter}, proposedFileName);
    if (!chosen) return std::nullopt;
    return chosen->path;
  }

  std::optional<ChosenFile> askSaveFileNameFiltered(QWidget* parent, const QString& title, const QStringList& filters,
                                                    const QString& proposedFileName) override {
    return AskFile(parent, title, QFileDialog::AcceptSave, filters,
                   [&](QFileDialog& dialog) { dialog.selectFile(proposedFileName); });
  }

  std::optional<ChosenFile> askOpenFileName(QWidget* parent, const QString& title, const QStringList& filters,
                                            const QString& proposedFolder) override {
    return AskFile(parent, title, QFileDialog::AcceptOpen, filters, [&](QFileDialog& dialog) {
      const QFileInfo proposed(proposedFolder);
      dialog.setDirectory(proposed.isDir() ? proposed.absoluteFilePath() : proposed.absolutePath());
    });
  }
};

}  // namespace

std::unique_ptr<FileService> MakeSystemFileService() { return std::make_unique<QtFileService>(); }

}  // namespace tonarik
