#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "file_service.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

class QtFileService final : public FileService {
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

  std::optional<ChosenFile> askSaveFileNameFiltered(QWidget* parent, const QString& title,
                                                    const QStringList& filters,
                                                    const QString& proposedFileName) override {
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectFile(proposedFileName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return ChosenFile{chosen.first(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
  }

  std::optional<ChosenFile> askOpenFileName(QWidget* parent, const QString& title, const QStringList& filters,
                                            const QString& proposedFolder) override {
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    const QFileInfo proposed(proposedFolder);
    dialog.setDirectory(proposed.isDir() ? proposed.absoluteFilePath() : proposed.absolutePath());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return ChosenFile{chosen.first(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
  }

  FileContent readFile(const QString& path, qint64 maxBytes) override { return readWholeFile(path, maxBytes); }

  std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) override {
    return replaceWholeFile(path, bytes);
  }
};

}  // namespace

std::unique_ptr<FileService> makeSystemFileService() { return std::make_unique<QtFileService>(); }

}  // namespace tonarik
