#pragma once
// The files opened, saved or read in last, newest first, kept in the state
// folder beside the unsaved text so that the next start lists them too.

#include <QString>
#include <QStringList>
#include <optional>

namespace tonarik {

class RecentFiles {
 public:
  static constexpr int MaxFiles = 10;

  // The list kept in `folder`; empty when there is none or it cannot be read.
  explicit RecentFiles(const QString& folder);

  const QStringList& paths() const { return m_paths; }

  // `path` first (moved there when listed already), the oldest dropped past
  // MaxFiles; then the list kept. Nothing, or why it could not be kept.
  std::optional<QString> add(const QString& path);
  // `path` off the list, then the list kept.
  std::optional<QString> remove(const QString& path);

  // The file in the state folder that holds the list.
  QString filePath() const;

 private:
  std::optional<QString> keep();

  QString m_folder;
  QStringList m_paths;
};

}  // namespace tonarik
