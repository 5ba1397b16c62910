#include "whole_file_writer.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#endif

namespace tonarik {

std::optional<QString> replaceWholeFile(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_UNIX
  // The administrator may write over anything, and the temporary file would
  // even let anyone with a writable folder replace a file marked read-only.
  // A file without any write permission is the user's wish to keep it, as
  // the read-only mark is on Windows (where QSaveFile already refuses it).
  const QFileInfo target(path);
  constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (target.exists() && target.isFile() && !(target.permissions() & anyWrite)) return qt_error_string(EACCES);
#endif

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();  // the destructor then removes the temporary file
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace tonarik
