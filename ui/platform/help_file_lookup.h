#pragma once
// Where Help > 目次 finds help.chm: the working folder first, so that a help
// file in the folder the program was started in is the one shown, then the
// copy that the build and the install put beside the program.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tonarik {

inline const QString HelpFileName = QStringLiteral("help.chm");

struct HelpFileSearch {
  // The folder to hand to the shell with the bare file name: empty for the
  // working folder of the moment; nothing when no folder holds the file.
  std::optional<QString> directory;
  // Every folder looked in, in order, for the message when none holds it.
  QStringList searchedFolders;

  bool operator==(const HelpFileSearch&) const = default;
};

// Looks in `workingFolder`, `programFolder` and `programFolder`/../share/tonarik,
// in this order, asking `exists` about each candidate's full path.
HelpFileSearch FindHelpFile(const QString& workingFolder, const QString& programFolder,
                            const std::function<bool(const QString& path)>& exists);

// The Japanese message for a help file found nowhere, naming the folders.
QString HelpFileNotFoundMessage(const QStringList& searchedFolders);

}  // namespace tonarik
