#pragma once
// Stand-ins for the platform services: they record what the windows ask for
// and answer as a test tells them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "save_file_service.h"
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
  QString proposedFileName;
};

class RecordingSaveFileService final : public SaveFileService {
 public:
  std::optional<QString> askSaveFileName(QWidget*, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    dialogCalls.append({title, filter, proposedFileName});
    return dialogAnswer;
  }
  std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) override {
    writes.append({path, bytes});
    return writeError;
  }

  // What the stand-in dialog answers: a path to confirm, or nothing (cancel).
  std::optional<QString> dialogAnswer;
  // What the writer answers: nothing (success) or the reason of a failure.
  std::optional<QString> writeError;
  QList<DialogCall> dialogCalls;
  QList<QPair<QString, QByteArray>> writes;
};

}  // namespace tonarik::testing
