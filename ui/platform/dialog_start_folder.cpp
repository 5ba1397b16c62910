// Where the file dialogs start: the working folder if writable, else documents or home.
#include "dialog_start_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QTemporaryFile>
#else
#include <unistd.h>
#endif

namespace tonarik {
namespace {

// A folder by its real path where it exists (a link to build/bin is
// build/bin), else by its written one.
QString FolderIdentity(const QString& folder) {
  const QString real = QFileInfo(folder).canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(folder) : real;
}

bool SameFolder(const QString& one, const QString& other) {
  return !one.isEmpty() && !other.isEmpty() && FolderIdentity(one) == FolderIdentity(other);
}

}  // namespace

DialogStartPlaces SystemDialogStartPlaces() {
  return {QDir::currentPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath(),
          QCoreApplication::applicationDirPath()};
}

bool IsWritableFolder(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
#ifdef Q_OS_WIN
  // The read-only mark of a Windows folder says nothing about its access
  // rights (Program Files has none), so a file is made and removed again.
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("tonarik-XXXXXX.tmp")));
  return probe.open();
#else
  // access() answers for the real user, with ACLs and read-only mounts.
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
#endif
}

QString DialogStartPath(const QString& remembered, const DialogStartPlaces& places,
                        const std::function<bool(const QString& folder)>& mayWrite) {
  if (QDir::fromNativeSeparators(remembered).contains(QLatin1Char('/'))) return remembered;
  auto inFolder = [&remembered](const QString& folder) {
    return remembered.isEmpty() ? folder : QDir(folder).filePath(remembered);
  };
  if (!SameFolder(places.workingFolder, places.programFolder) && mayWrite(places.workingFolder))
    return remembered.isEmpty() ? places.workingFolder : remembered;
  if (mayWrite(places.documentsFolder)) return inFolder(places.documentsFolder);
  return inFolder(places.homeFolder);
}

QString DialogStartPath(const QString& remembered) {
  return DialogStartPath(remembered, SystemDialogStartPlaces(), IsWritableFolder);
}

QString DialogStartFolder(const QString& remembered) { return QFileInfo(DialogStartPath(remembered)).absolutePath(); }

}  // namespace tonarik
