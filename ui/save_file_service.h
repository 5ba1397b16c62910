#pragma once
// The save dialog and the writing of the saved code file, behind one seam
// so that tests can stand in for the dialog and inject a failing writer.

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace tonarik {

class SaveFileService {
 public:
  virtual ~SaveFileService() = default;

  // Shows the save dialog modally over `parent`, proposing `proposedFileName`.
  // Returns the confirmed full path, or nothing when the user cancelled.
  virtual std::optional<QString> askSaveFileName(QWidget* parent, const QString& title,
                                                 const QString& filter,
                                                 const QString& proposedFileName) = 0;

  // Writes `bytes` as the whole new content of `path`. The old file is
  // replaced only once everything is written. Returns the system's reason on
  // failure, nothing on success.
  virtual std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) = 0;
};

std::unique_ptr<SaveFileService> makeSystemSaveFileService();

}  // namespace tonarik
