// Loading a sound module at the first sound played or recorded.
#include "sound_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace tonarik {

Expected<QFunctionPointer, QString> SoundModuleEntry(const char* module, const char* name) {
  // Next to the program in the build tree and on Windows; in its library
  // folder once installed.
  const QDir programFolder(QCoreApplication::applicationDirPath());
  QString lastError;
  for (const QString& folder :
       {programFolder.path(), programFolder.filePath(QStringLiteral(TONARIK_AUDIO_MODULE_FOLDER))}) {
    QLibrary library(QDir(folder).filePath(QString::fromLatin1(module)));
    // Never unloaded: what it makes lives until the program ends.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (QFunctionPointer entry = library.resolve(name)) return entry;
    lastError = library.errorString();
  }
  return Unexpected(lastError);
}

}  // namespace tonarik
