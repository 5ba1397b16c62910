// Reading a file the user chose, whole with a size limit or its start, and the reason of a failure.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "file_service.h"
#include "system_error_text.h"

namespace tonarik {
namespace {

// The reason of a failed open or read in Japanese, from the system's error
// number where the open left one (it does on POSIX systems), else Qt's text.
QString ReasonOf(const QFile& file, int error) {
  if (error != 0) return QString::fromStdString(SystemErrorText(error));
  return file.errorString();
}

// Up to `maxBytes` of a regular file; more than that is too large when the
// whole is asked for, else not read.
FileContent ReadRegularFile(const QString& path, qint64 maxBytes, bool whole) {
  const auto tooLarge = [maxBytes] {
    return FileContent{{}, QStringLiteral("ファイルが大きすぎます（%1 MiB まで）").arg(maxBytes / (1024 * 1024))};
  };
  QFileInfo info(path);
  if (!info.exists()) {
    // The system's reason (no such file, no access to the folder) comes
    // with a failed open, of the same QFile.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) return {{}, ReasonOf(file, errno)};
    info.refresh();
  }
  if (info.isDir()) return {{}, QStringLiteral("フォルダーです")};
  // A FIFO or a device would block the window or never end.
  if (!info.isFile()) return {{}, QStringLiteral("通常のファイルではありません")};
  if (whole && info.size() > maxBytes) return tooLarge();
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) return {{}, ReasonOf(file, errno)};
  // Read one byte past the limit, in case the file grew after the check; a
  // byte past the size first, then on to the limit only if the file grew: a
  // read of the limit at once would hold that much for any file.
  const qint64 limit = whole ? maxBytes + 1 : maxBytes;
  QByteArray bytes = file.read(std::min(limit, info.size() + 1));
  if (bytes.size() > info.size() && bytes.size() < limit && file.error() == QFileDevice::NoError)
    bytes += file.read(limit - bytes.size());
  if (file.error() != QFileDevice::NoError) return {{}, ReasonOf(file, errno)};
  if (bytes.size() > maxBytes) return tooLarge();
  return {bytes, std::nullopt};
}

}  // namespace

FileContent ReadWholeFile(const QString& path, qint64 maxBytes) { return ReadRegularFile(path, maxBytes, true); }

FileContent ReadFileStart(const QString& path, qint64 maxBytes) { return ReadRegularFile(path, maxBytes, false); }

}  // namespace tonarik
