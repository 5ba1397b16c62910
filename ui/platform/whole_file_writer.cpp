// The window's files written through the core's atomic writer, for every system file service.
#include "whole_file_writer.h"

#include <QFile>
#include <string_view>

#include "file_service.h"

namespace tonarik {
namespace {

std::optional<QString> ReasonOf(const Expected<Done, std::string>& written) {
  if (written) return std::nullopt;
  return QString::fromStdString(written.error());
}

}  // namespace

std::filesystem::path NativePath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::optional<QString> WriteWholeFile(const QString& path, const QByteArray& bytes) {
  return ReasonOf(
      ReplaceWholeFile(NativePath(path), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

std::optional<QString> WriteWholeFileWith(const QString& path, const ContentWriter& write) {
  return ReasonOf(ReplaceWholeFileWith(NativePath(path), write));
}

FileContent SystemFileAccess::readFile(const QString& path, qint64 maxBytes) { return ReadWholeFile(path, maxBytes); }

std::optional<QString> SystemFileAccess::writeFile(const QString& path, const QByteArray& bytes) {
  return WriteWholeFile(path, bytes);
}

std::optional<QString> SystemFileAccess::writeFileWith(const QString& path, const ContentWriter& write) {
  return WriteWholeFileWith(path, write);
}

}  // namespace tonarik
