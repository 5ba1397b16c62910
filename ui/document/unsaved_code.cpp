// Keeping the unsaved code text in the state folder, and reading it back.
#include "unsaved_code.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "code_paragraphs.h"
#include "file_service.h"
#include "state_folder.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

// A window's own file: unsaved-PROCESS-START.txt, its lock the same name
// with .lock. An unsaved.txt without a number is one window's at a time too.
const QString OwnFileName = QStringLiteral("unsaved-%1-%2");
const QString KeptFilePattern = QStringLiteral("unsaved*.txt");
const QString KeptSuffix = QStringLiteral(".txt");
const QString LockSuffix = QStringLiteral(".lock");
// Enough for every window one process could open in the same millisecond.
constexpr int MaxOwnNameTries = 1000;
// A text typed or opened in the window is far smaller: the open limit is
// 16 MiB of code page 932, at most 24 MiB of UTF-8.
constexpr qint64 MaxKeptBytes = qint64{256} * 1024 * 1024;

// Every window's keeper of the process, for the one exit that runs no
// destructor; only the GUI thread touches it. Never destroyed, so that it
// is still there for the handlers that run at exit.
std::vector<UnsavedCode*>& LiveKeepers() {
  static auto* keepers = new std::vector<UnsavedCode*>;
  return *keepers;
}

QString LockPathOf(const QString& keptPath) { return keptPath.chopped(KeptSuffix.size()) + LockSuffix; }

// The lock of a kept file, taken, or nothing while its window runs. A lock
// whose process has gone is taken over however old it is.
std::unique_ptr<QLockFile> TakeLockOf(const QString& keptPath) {
  auto lock = std::make_unique<QLockFile>(LockPathOf(keptPath));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

// The kept files in `folder`, of running windows and of gone ones, in the
// order they were made. Anything of their name is listed, so that one that
// cannot be read is named.
QStringList KeptFilesIn(const QString& folder) {
  const QDir dir(folder);
  QStringList paths;
  for (const QFileInfo& entry :
       dir.entryInfoList({KeptFilePattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                         QDir::Time | QDir::Reversed))
    paths.append(entry.filePath());
  return paths;
}

// Removes the locks of windows that ended, killed, before they kept any
// code: nothing else would ever take them away. A running window's lock
// cannot be taken, and stays.
void RemoveLeftLocks(const QString& folder) {
  const QDir dir(folder);
  for (const QFileInfo& lock : dir.entryInfoList({QStringLiteral("unsaved*") + LockSuffix}, QDir::Files)) {
    const QString kept = lock.filePath().chopped(LockSuffix.size()) + KeptSuffix;
    if (!QFileInfo::exists(kept)) TakeLockOf(kept);  // and let go at once, which removes it
  }
}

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
                         std::chrono::milliseconds delay, std::chrono::milliseconds longest)
    : QObject(parent), m_text(text), m_folder(folder), m_savedText(CodeParagraphs::of(*text.document()).codeText()) {
  lockOwnFile();
  const auto keepAfterTheWait = [this] {
    if (auto failure = keep()) emit keepFailed(*failure);
  };
  for (auto [timer, wait] : {std::pair{&m_delay, delay}, std::pair{&m_longest, longest}}) {
    timer->setSingleShot(true);
    timer->setInterval(wait);
    connect(timer, &QTimer::timeout, this, keepAfterTheWait);
  }
  connect(&m_text, &QPlainTextEdit::textChanged, this, &UnsavedCode::edited);
  LiveKeepers().push_back(this);
}

UnsavedCode::~UnsavedCode() { std::erase(LiveKeepers(), this); }

void UnsavedCode::lockOwnFile() {
  const QDir folder(m_folder.path());
  const qint64 start = QDateTime::currentMSecsSinceEpoch();
  const auto nameAt = [&](int step) {
    return folder.filePath(OwnFileName.arg(QCoreApplication::applicationPid()).arg(start + step));
  };
  // Without a folder nothing is kept, and the first keep says why.
  m_path = nameAt(0) + KeptSuffix;
  if (!QDir().mkpath(folder.path())) return;
  RemoveLeftLocks(folder.path());
  for (int step = 0; step < MaxOwnNameTries; ++step) {
    auto lock = std::make_unique<QLockFile>(nameAt(step) + LockSuffix);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      m_path = nameAt(step) + KeptSuffix;
      m_lock = std::move(lock);
      return;
    }
    // Taken by another window of this process; anything else is for good.
    if (lock->error() != QLockFile::LockFailedError) return;
  }
}

QString UnsavedCode::keptFilePath() const { return m_path; }

Expected<std::optional<KeptCode>, UnreadableKeptCode> UnsavedCode::takeLeftCode() {
  for (const QString& path : KeptFilesIn(m_folder.path())) {
    if (path == m_path) continue;
    auto lock = TakeLockOf(path);
    if (!lock) continue;
    const FileContent content = ReadWholeFile(path, MaxKeptBytes);
    if (content.failure) return Unexpected(UnreadableKeptCode{path, *content.failure});
    // This window's own lock goes with its own, still unwritten, file.
    m_lock = std::move(lock);
    m_path = path;
    return std::optional<KeptCode>(ReadKeptCode(content.bytes));
  }
  return std::optional<KeptCode>();
}

bool UnsavedCode::anyLeftCode(const StateFolder& folder) {
  const QStringList paths = KeptFilesIn(folder.path());
  return std::any_of(paths.begin(), paths.end(),
                     [](const QString& path) { return QFileInfo(path).isFile() && TakeLockOf(path) != nullptr; });
}

void UnsavedCode::keepEveryWindowsCode() {
  for (UnsavedCode* keeper : LiveKeepers()) keeper->keep();
}

void UnsavedCode::markSaved(const QString& fileName) {
  m_savedText = CodeParagraphs::of(*m_text.document()).codeText();
  m_fileName = fileName;
  m_changed = false;
  m_delay.stop();
  m_longest.stop();
  QFile::remove(m_path);
}

void UnsavedCode::markRestored(const QString& fileName) { m_fileName = fileName; }

void UnsavedCode::edited() {
  m_changed = true;
  m_delay.start();
  if (!m_longest.isActive()) m_longest.start();
}

std::optional<QString> UnsavedCode::keep() {
  m_delay.stop();
  m_longest.stop();
  QTextDocument& document = *m_text.document();
  const QString text = CodeParagraphs::of(document).codeText();
  const QString& path = m_path;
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
