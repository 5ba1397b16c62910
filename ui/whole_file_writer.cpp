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
  // Unbuffered, so that every byte goes through the loop below, where a
  // failure brings its reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  const auto fail = [&file] {
    const QString reason = file.errorString();
    file.cancelWriting();  // the destructor then removes the temporary file
    return reason;
  };
  // A write that stops short (a full disk, a size limit) reports no error;
  // the next try at the rest is what brings the system's reason.
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
    if (step <= 0) return fail();
    written += step;
  }
  // commit() would rename the temporary file even when its own last flush
  // failed, so no flush is left to it.
  if (!file.flush()) return fail();
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace tonarik
