// A save that fails: into places a test folder can make unwritable, and
// through a stand-in writer where a failure cannot be made real. The old
// file stays, the text stays, the user is told why.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "application_setup.h"
#include "file_size_limit.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "recording_services.h"
#include "save_files.h"
#include "worked_example.h"

using tonarik::MainWindow;
using tonarik::testing::CatchMessage;
using tonarik::testing::FileSizeLimit;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;
using namespace tonarik::testing::save;

namespace {

enum class Target { ReadOnlyFile, MissingFolder, TargetIsFolder, UnwritableFolder, DiskFull, Fifo };

// Room left on the full disk, less than one worked example: a short text
// meets the limit in its last part, a long one far from its end.
constexpr int RoomOnFullDisk = 64;

}  // namespace

Q_DECLARE_METATYPE(Target)

class SaveFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void failedSaveKeepsOldFileAndWarns_data();
  void failedSaveKeepsOldFileAndWarns();
  void failingWriterIsReported();
};

void SaveFailureTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void SaveFailureTest::failedSaveKeepsOldFileAndWarns_data() {
  QTest::addColumn<Target>("target");
  QTest::addColumn<int>("copies");      // of the worked example in the code text
  QTest::addColumn<QString>("reason");  // empty: any reason of the system's
  QTest::newRow("read-only file") << Target::ReadOnlyFile << 1 << QString();
  QTest::newRow("folder that does not exist") << Target::MissingFolder << 1 << QString();
  QTest::newRow("name of a folder") << Target::TargetIsFolder << 1 << QString();
#ifdef Q_OS_UNIX
  QTest::newRow("new file in an unwritable folder") << Target::UnwritableFolder << 1 << QString();
  QTest::newRow("disk full, short text") << Target::DiskFull << 1 << QString();
  QTest::newRow("disk full, long text") << Target::DiskFull << 1000 << QString();
  QTest::newRow("FIFO with a reader") << Target::Fifo << 1 << u"通常のファイルではありません"_qs;
#endif
}

// Makes the target in `folder`, the old content in it where it is a file;
// `path` may move (into a folder that does not exist), `reader` is the
// FIFO's open reader.
void MakeTarget(Target target, const QTemporaryDir& folder, const QByteArray& oldContent, QString& path, int& reader) {
  switch (target) {
    case Target::ReadOnlyFile:
      QVERIFY(WriteContent(path, oldContent));
      QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
      break;
    case Target::MissingFolder:
      path = folder.filePath(u"missing/code.txt"_qs);
      break;
    case Target::TargetIsFolder:
      QVERIFY(QDir(folder.path()).mkdir(u"code.txt"_qs));
      break;
    case Target::UnwritableFolder:
      QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
      break;
    case Target::DiskFull:
      QVERIFY(WriteContent(path, oldContent));
      break;
    case Target::Fifo:
#ifdef Q_OS_UNIX
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
      reader = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
      QVERIFY(reader >= 0);
#endif
      break;
  }
}

void SaveFailureTest::failedSaveKeepsOldFileAndWarns() {
  QFETCH(Target, target);
  QFETCH(int, copies);
  QFETCH(QString, reason);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QByteArray oldContent = "old code\r\n";
  QString path = folder.filePath(u"code.txt"_qs);
  int reader = -1;
#ifdef Q_OS_UNIX
  if (target == Target::UnwritableFolder && geteuid() == 0) QSKIP("the administrator may write into any folder");
#endif
  MakeTarget(target, folder, oldContent, path, reader);
  if (QTest::currentTestFailed()) return;
  const QStringList entriesBefore = EntriesOf(folder.path());

  RecordingShellService shell;
  AnsweredDialogRealWriter files;
  files.answer = path;
  MainWindow form(shell, files);
  const QString text = WorkedExample.repeated(copies);
  text1(form).setPlainText(text);

  ShownMessage shown;
  const auto catcher = CatchMessage(shown);
  {
#ifdef Q_OS_UNIX
    std::unique_ptr<FileSizeLimit> fullDisk;
    if (target == Target::DiskFull) fullDisk = std::make_unique<FileSizeLimit>(RoomOnFullDisk);
    // A save that blocks ends the run here instead of holding it up.
    alarm(60);
#endif
    trigger(form, "Sve");
#ifdef Q_OS_UNIX
    alarm(0);
#endif
  }
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QVERIFY(catcher->seen());
  QCOMPARE(shown.icon, QMessageBox::Warning);
  QCOMPARE(shown.title, u"ファイルの保存"_qs);
  const QString heading = FailureHeading + u'\n' + QDir::toNativeSeparators(path) + u'\n';
  QVERIFY2(shown.text.startsWith(heading), qPrintable(shown.text));
  const QString shownReason = shown.text.mid(heading.size());
  QVERIFY2(!shownReason.isEmpty() && shownReason != QFile().errorString(), "the system's reason is missing");
  if (!reason.isEmpty()) QCOMPARE(shownReason, reason);
#ifdef Q_OS_UNIX
  if (reader >= 0) {
    char byte = 0;
    QVERIFY2(read(reader, &byte, 1) <= 0, "the reader was sent something");
    close(reader);
    QVERIFY(QFileInfo(path).isFile() == false && QFileInfo::exists(path));
  }
#endif
  QCOMPARE(EntriesOf(folder.path()), entriesBefore);  // no temporary file, no new folder
  if (QFileInfo(path).isFile()) QCOMPARE(ContentOf(path), oldContent);
  QCOMPARE(text1(form).toPlainText(), text);
  QCOMPARE(form.saveFileName(), path);  // the next try proposes it again
}

// A writer that fails in a way no test folder can: the reason reaches the
// user word for word.
void SaveFailureTest::failingWriterIsReported() {
  RecordingShellService shell;
  RecordingFileService files;
  files.dialogAnswer = u"/media/card/code.txt"_qs;
  files.writeError = u"デバイスに空き領域がありません"_qs;
  MainWindow form(shell, files);
  text1(form).setPlainText(WorkedExample);

  ShownMessage shown;
  const auto catcher = CatchMessage(shown);
  trigger(form, "Sve");

  QVERIFY(catcher->seen());
  QCOMPARE(shown.text,
           FailureHeading + u'\n' + QDir::toNativeSeparators(*files.dialogAnswer) + u'\n' + *files.writeError);
  QCOMPARE(files.dialogCalls.size(), 1);
  QCOMPARE(files.dialogCalls[0].title, u"ファイルの保存"_qs);
  QCOMPARE(files.dialogCalls[0].filter, u"Text File(*.txt)"_qs);
  QCOMPARE(files.writes.size(), 1);
  QCOMPARE(Hex(files.writes[0].second), WorkedExampleHex);
  QCOMPARE(text1(form).toPlainText(), WorkedExample);
}

QTEST_MAIN(SaveFailureTest)
#include "save_failure_test.moc"
