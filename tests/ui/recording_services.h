#pragma once
// Stand-ins for the platform services: they record what the windows ask for
// and answer as a test tells them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "file_service.h"
#include "shell_service.h"

namespace tonarik::testing {

struct ShellCall {
  QString verb;
  QString file;
  QString directory;
  int showCommand = 0;
};

class RecordingShellService final : public ShellService {
 public:
  void shellExecute(const QString& verb, const QString& file, const QString& directory,
                    int showCommand) override {
    calls.append({verb, file, directory, showCommand});
  }
  QList<ShellCall> calls;
};

struct DialogCall {
  QString title;
  QString filter;
  QString proposedFileName;  // or the proposed folder of an open dialog
};

class RecordingFileService final : public FileService {
 public:
  std::optional<QString> askSaveFileName(QWidget*, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    dialogCalls.append({title, filter, proposedFileName});
    return dialogAnswer;
  }
  std::optional<ChosenFile> askSaveFileNameFiltered(QWidget*, const QString& title, const QStringList& filters,
                                                    const QString& proposedFileName) override {
    dialogCalls.append({title, filters.join(u";;"), proposedFileName});
    return filteredAnswer;
  }
  std::optional<ChosenFile> askOpenFileName(QWidget*, const QString& title, const QStringList& filters,
                                            const QString& proposedFolder) override {
    dialogCalls.append({title, filters.join(u";;"), proposedFolder});
    return openAnswer;
  }
  FileContent readFile(const QString& path, qint64 maxBytes) override {
    reads.append(path);
    return readWholeFile(path, maxBytes);
  }
  std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) override {
    writes.append({path, bytes});
    return writeError;
  }

  // What the stand-in dialog answers: a path to confirm, or nothing (cancel).
  std::optional<QString> dialogAnswer;
  // What the filtered save dialog and the open dialog answer.
  std::optional<ChosenFile> filteredAnswer;
  std::optional<ChosenFile> openAnswer;
  // What the writer answers: nothing (success) or the reason of a failure.
  std::optional<QString> writeError;
  QList<DialogCall> dialogCalls;
  QList<QPair<QString, QByteArray>> writes;
  // Reads go to the real files, so tests open files they made.
  QStringList reads;
};

}  // namespace tonarik::testing
