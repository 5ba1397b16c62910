#pragma once
// The code text that differs from what was last saved or opened, kept in
// the state folder so that neither an exit without a question nor a killed
// session loses it: a few seconds after the last edit and once more when the
// window goes, through the atomic writer. Nothing is kept, and a kept file
// is removed, while the text equals the saved one.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

#include "expected.h"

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

class UnsavedCode final : public QObject {
  Q_OBJECT

 public:
  // How long after the last edit the text is kept.
  static constexpr std::chrono::milliseconds DefaultDelay{3000};

  UnsavedCode(QPlainTextEdit& text, const StateFolder& folder, QObject* parent = nullptr,
              std::chrono::milliseconds delay = DefaultDelay);

  // The file in the state folder that holds the kept text.
  QString keptFilePath() const;

  // What the last run kept: nothing when it kept nothing, else the code, or
  // the reason it could not be read.
  Expected<std::optional<KeptCode>, QString> kept() const;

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

  QPlainTextEdit& m_text;
  const StateFolder& m_folder;
  QTimer m_delay;
  // The text of the file last saved or opened, and its name.
  QString m_savedText;
  QString m_fileName;
  // Whether the text changed since it was last kept.
  bool m_changed = false;
};

}  // namespace tonarik
