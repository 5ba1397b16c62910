// Finding help.chm for Help > 目次.
#include "help_file_lookup.h"

#include <QDir>

namespace tonarik {

HelpFileSearch FindHelpFile(const QString& workingFolder, const QString& programFolder,
                            const std::function<bool(const QString& path)>& exists) {
  // An installed program lives in PREFIX/bin and its help in
  // PREFIX/share/tonarik; a built one keeps the help beside it.
  const QString folders[] = {QDir::cleanPath(workingFolder), QDir::cleanPath(programFolder),
                             QDir::cleanPath(programFolder + QStringLiteral("/../share/tonarik"))};
  HelpFileSearch search;
  for (const QString& folder : folders) {
    if (search.searchedFolders.contains(folder)) continue;
    search.searchedFolders.append(folder);
    if (exists(QDir(folder).filePath(HelpFileName))) {
      // The working folder's file goes by its bare name and no folder, which
      // the shell resolves against the working folder to the same file.
      search.directory = search.searchedFolders.size() == 1 ? QString() : folder;
      return search;
    }
  }
  return search;
}

QString HelpFileNotFoundMessage(const QStringList& searchedFolders) {
  QStringList lines;
  for (const QString& folder : searchedFolders) lines.append(QDir::toNativeSeparators(folder));
  return QStringLiteral("ヘルプ ファイル %1 が見つかりませんでした。\n次の場所を探しました:\n%2")
      .arg(HelpFileName, lines.join(QLatin1Char('\n')));
}

}  // namespace tonarik
