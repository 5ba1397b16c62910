#pragma once
// The code text that differs from what was last saved or opened, kept in
// the state folder so that neither an exit without a question nor a killed
// session loses it: a second after the last edit, at the latest five seconds
// after the first edit not yet kept, and once more when the window goes,
// through the atomic writer. Nothing is kept, and a kept file is removed,
// while the text equals the saved one. Each window keeps its own file, named
// by its process and start time, and holds a lock beside it while it runs;
// a file whose lock nobody holds was left by a window no longer running, and
// the next window to start takes it over as its own.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "expected.h"

class QLockFile;
class QPlainTextEdit;

namespace tonarik {

class StateFolder;

// What a kept file holds: the code text, exactly as the text box held it,
// and the code file it belonged to (empty when it had none).
struct KeptCode {
  QString text;
  QString fileName;

  bool operator==(const KeptCode&) const = default;
};

// The kept file's bytes: the file name, percent-encoded, on the first line;
// then the text in UTF-8 with its paragraph breaks as LF, so that the file
// reads as the code in any editor.
QByteArray KeptCodeBytes(const KeptCode& kept);
// The reverse; bytes that are not UTF-8 become U+FFFD.
KeptCode ReadKeptCode(const QByteArray& bytes);

// A kept file that could not be read, and why.
struct UnreadableKeptCode {
  QString path;
  QString reason;
};

class UnsavedCode final : public QObject {
  Q_OBJECT

 public:
  // How long after the last edit the text is kept, and how long after the
  // first edit not yet kept at the latest, however fast the typing goes on.
  static constexpr std::chrono::milliseconds DefaultDelay{1000};
  static constexpr std::chrono::milliseconds LongestWait{5000};

  UnsavedCode(QPlainTextEdit& text, const StateFolder& folder, QObject* parent = nullptr,
              std::chrono::milliseconds delay = DefaultDelay, std::chrono::milliseconds longest = LongestWait);
  ~UnsavedCode() override;

  // The file in the state folder that holds this window's kept text.
  QString keptFilePath() const;

  // The code a window no longer running left, taken over as this window's
  // own: nothing when none was left, else the code, or the reason the file
  // could not be read (it then stays for a later start).
  // Called before the first edit.
  Expected<std::optional<KeptCode>, UnreadableKeptCode> takeLeftCode();
  // Whether a window no longer running left code in `folder` that no
  // running window has taken over.
  static bool anyLeftCode(const StateFolder& folder);

  // Keeps the text of every window of the process now, for an exit that
  // runs no destructor (the display's connection lost).
  static void keepEveryWindowsCode();

  // The text as it stands now is the content of `fileName`: saved or opened.
  // A kept file goes.
  void markSaved(const QString& fileName);
  // The text as it stands came back from a kept file that belonged to
  // `fileName`; it stays kept until it is saved or undone.
  void markRestored(const QString& fileName);

  // Keeps the text now when it differs from the saved one, or removes the
  // kept file when it does not; nothing, or the reason it failed.
  std::optional<QString> keep();

 signals:
  // A keep after an edit failed: the text is not safe outside the window.
  void keepFailed(const QString& reason);

 private:
  void edited();
  void lockOwnFile();

  QPlainTextEdit& m_text;
  const StateFolder& m_folder;
  // The kept file, and the lock that says its window runs.
  QString m_path;
  std::unique_ptr<QLockFile> m_lock;
  QTimer m_delay;
  QTimer m_longest;
  // The text of the file last saved or opened, and its name.
  QString m_savedText;
  QString m_fileName;
  // Whether the text changed since it was last kept.
  bool m_changed = false;
};

}  // namespace tonarik
