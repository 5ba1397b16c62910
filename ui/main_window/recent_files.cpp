// The recent files: one absolute path a line, in UTF-8, newest first.
#include "recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "whole_file_writer.h"

namespace tonarik {
namespace {

const QString ListFileName = QStringLiteral("recent.txt");
// A list longer than this is no list this program wrote.
constexpr qint64 MaxListBytes = 64 * 1024;

}  // namespace

RecentFiles::RecentFiles(const QString& folder) : m_folder(folder) {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxListBytes) return;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString path = line.trimmed();
    if (!path.isEmpty() && !m_paths.contains(path) && m_paths.size() < MaxFiles) m_paths.append(path);
  }
}

QString RecentFiles::filePath() const { return QDir(m_folder).filePath(ListFileName); }

std::optional<QString> RecentFiles::add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  m_paths.removeAll(absolute);
  m_paths.prepend(absolute);
  while (m_paths.size() > MaxFiles) m_paths.removeLast();
  return keep();
}

std::optional<QString> RecentFiles::remove(const QString& path) {
  m_paths.removeAll(path);
  return keep();
}

std::optional<QString> RecentFiles::keep() {
  if (!QDir().mkpath(m_folder))
    return QStringLiteral("フォルダーを作れません: %1").arg(QDir::toNativeSeparators(m_folder));
  auto written = WriteWholeFile(filePath(), (m_paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  if (!written) return written.error();
  return std::nullopt;
}

}  // namespace tonarik
