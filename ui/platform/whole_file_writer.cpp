// The window's files written through the core's atomic writer, for every system file service.
#include "whole_file_writer.h"

#include <QFile>
#include <string_view>

#include "file_service.h"

namespace tonarik {
namespace {

Expected<Done, QString> ReasonOf(const Expected<Done, std::string>& written) {
  if (written) return Done{};
  return Unexpected(QString::fromStdString(written.error()));
}

}  // namespace

std::filesystem::path NativePath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

Expected<Done, QString> WriteWholeFile(const QString& path, const QByteArray& bytes) {
  return ReasonOf(
      ReplaceWholeFile(NativePath(path), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

Expected<Done, QString> WriteWholeFileWith(const QString& path, const ContentWriter& write) {
  return ReasonOf(ReplaceWholeFileWith(NativePath(path), write));
}

FileContent SystemFileAccess::readFile(const QString& path, qint64 maxBytes) { return ReadWholeFile(path, maxBytes); }

FileContent SystemFileAccess::readFileStart(const QString& path, qint64 maxBytes) {
  return ReadFileStart(path, maxBytes);
}

Expected<Done, QString> SystemFileAccess::writeFile(const QString& path, const QByteArray& bytes) {
  return WriteWholeFile(path, bytes);
}

Expected<Done, QString> SystemFileAccess::writeFileWith(const QString& path, const ContentWriter& write) {
  return WriteWholeFileWith(path, write);
}

}  // namespace tonarik
