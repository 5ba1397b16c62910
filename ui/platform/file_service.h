#pragma once
// The file dialogs and the reading and writing of the user's files, behind
// one seam so that tests can stand in for the dialogs and inject failures.
// A dialog's answer is optional (nothing when cancelled); a failure is an
// Expected's error, or a named struct's, never an optional of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "atomic_file_writer.h"
#include "expected.h"

class QWidget;

namespace tonarik {

// A confirmed dialog: the full path and the filter that was chosen in it
// (its position in the list given to the dialog).
struct ChosenFile {
  QString path;
  int filterIndex = 0;

  bool operator==(const ChosenFile&) const = default;
};

// What reading a whole file gave: its bytes, or the reason it could not be read.
struct FileContent {
  QByteArray bytes;
  std::optional<QString> failure;
};

class FileService {
 public:
  virtual ~FileService() = default;

  // Shows the save dialog modally over `parent`, proposing `proposedFileName`.
  // Returns the confirmed full path, or nothing when the user cancelled.
  virtual std::optional<QString> askSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                 const QString& proposedFileName) = 0;

  // A save dialog with several filters ("WAV (*.wav)", …); the chosen filter
  // comes back with the path, so a format can follow it.
  virtual std::optional<ChosenFile> askSaveFileNameFiltered(QWidget* parent, const QString& title,
                                                            const QStringList& filters,
                                                            const QString& proposedFileName) = 0;

  // Shows an open dialog for one existing file, starting in `proposedFolder`
  // (a folder, or a file whose folder is meant).
  virtual std::optional<ChosenFile> askOpenFileName(QWidget* parent, const QString& title, const QStringList& filters,
                                                    const QString& proposedFolder) = 0;

  // Reads the whole of `path`, refusing anything that is not a readable
  // regular file or is larger than `maxBytes`.
  virtual FileContent readFile(const QString& path, qint64 maxBytes) = 0;
  // The first `maxBytes` of `path`, or the whole of a shorter file, with the
  // same refusals: what a file's format is told by.
  virtual FileContent readFileStart(const QString& path, qint64 maxBytes) = 0;

  // Writes `bytes` as the whole new content of `path`. The old file is
  // replaced only once everything is written. Done, or the system's reason.
  virtual Expected<Done, QString> writeFile(const QString& path, const QByteArray& bytes) = 0;

  // The same for content made while it is written (an audio file): `write`
  // fills the new file, and its reason comes back when it fails.
  virtual Expected<Done, QString> writeFileWith(const QString& path, const ContentWriter& write) = 0;
};

std::unique_ptr<FileService> MakeSystemFileService();

// The reading shared by every system file service: regular files only, up
// to `maxBytes`, with the system's reason on failure.
FileContent ReadWholeFile(const QString& path, qint64 maxBytes);
FileContent ReadFileStart(const QString& path, qint64 maxBytes);

// What every system file service does alike, whatever its dialogs: reading
// by ReadWholeFile, writing through the core's atomic writer.
class SystemFileAccess : public FileService {
 public:
  FileContent readFile(const QString& path, qint64 maxBytes) override;
  FileContent readFileStart(const QString& path, qint64 maxBytes) override;
  Expected<Done, QString> writeFile(const QString& path, const QByteArray& bytes) override;
  Expected<Done, QString> writeFileWith(const QString& path, const ContentWriter& write) override;
};

}  // namespace tonarik
