// Keeping the unsaved code text in the state folder, and reading it back.
#include "unsaved_code.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QUrl>

#include "code_paragraphs.h"
#include "file_service.h"
#include "state_folder.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

const QString KeptFileName = QStringLiteral("unsaved.txt");
// A text typed or opened in the window is far smaller: the open limit is
// 16 MiB of code page 932, at most 24 MiB of UTF-8.
constexpr qint64 MaxKeptBytes = qint64{256} * 1024 * 1024;

}  // namespace

QByteArray KeptCodeBytes(const KeptCode& kept) {
  QString text = kept.text;
  // The document's paragraph breaks; LF comes back as one, and the document
  // holds no LF of its own, so the text returns exactly.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return QUrl::toPercentEncoding(kept.fileName, "/") + '\n' + text.toUtf8();
}

KeptCode ReadKeptCode(const QByteArray& bytes) {
  const qsizetype firstLineEnd = bytes.indexOf('\n');
  if (firstLineEnd < 0) return {{}, QUrl::fromPercentEncoding(bytes)};
  QString text = QString::fromUtf8(bytes.mid(firstLineEnd + 1));
  text.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
  return {text, QUrl::fromPercentEncoding(bytes.left(firstLineEnd))};
}

UnsavedCode::UnsavedCode(QPlainTextEdit& text, const StateFolder& folder, QObject* parent,
                         std::chrono::milliseconds delay)
    : QObject(parent), m_text(text), m_folder(folder), m_savedText(CodeParagraphs::of(*text.document()).codeText()) {
  m_delay.setSingleShot(true);
  m_delay.setInterval(delay);
  connect(&m_delay, &QTimer::timeout, this, [this] {
    if (auto failure = keep()) emit keepFailed(*failure);
  });
  connect(&m_text, &QPlainTextEdit::textChanged, this, &UnsavedCode::edited);
}

QString UnsavedCode::keptFilePath() const { return QDir(m_folder.path()).filePath(KeptFileName); }

Expected<std::optional<KeptCode>, QString> UnsavedCode::kept() const {
  const QString path = keptFilePath();
  if (!QFileInfo::exists(path)) return std::optional<KeptCode>();
  const FileContent content = ReadWholeFile(path, MaxKeptBytes);
  if (content.failure) return Unexpected(*content.failure);
  return std::optional<KeptCode>(ReadKeptCode(content.bytes));
}

void UnsavedCode::markSaved(const QString& fileName) {
  m_savedText = CodeParagraphs::of(*m_text.document()).codeText();
  m_fileName = fileName;
  m_changed = false;
  m_delay.stop();
  QFile::remove(keptFilePath());
}

void UnsavedCode::markRestored(const QString& fileName) { m_fileName = fileName; }

void UnsavedCode::edited() {
  m_changed = true;
  m_delay.start();
}

std::optional<QString> UnsavedCode::keep() {
  m_delay.stop();
  QTextDocument& document = *m_text.document();
  const QString text = CodeParagraphs::of(document).codeText();
  const QString path = keptFilePath();
  if (text == m_savedText) {
    m_changed = false;
    // Back where the file was, by edits the undo history cannot tell.
    document.setModified(false);
    if (QFileInfo::exists(path) && !QFile::remove(path))
      return QStringLiteral("%1 を消せませんでした。").arg(QDir::toNativeSeparators(path));
    return std::nullopt;
  }
  if (!m_changed && QFileInfo::exists(path)) return std::nullopt;
  if (!QDir().mkpath(m_folder.path()))
    return QStringLiteral("フォルダー %1 を作れませんでした。").arg(QDir::toNativeSeparators(m_folder.path()));
  if (auto written = WriteWholeFile(path, KeptCodeBytes({text, m_fileName})); !written) return written.error();
  m_changed = false;
  return std::nullopt;
}

}  // namespace tonarik
