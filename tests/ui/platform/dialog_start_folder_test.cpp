// Where the file dialogs start: the choice among the places, and the check
// of whether the user may write to a folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dialog_start_folder.h"

using tonarik::DialogStartPlaces;

class DialogStartFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void startPath_data();
  void startPath();
  void writableFolder();

 private:
  template <typename Cases>
  void runAsNobody(const Cases& cases);
};

void DialogStartFolderTest::startPath_data() {
  QTest::addColumn<QString>("remembered");
  QTest::addColumn<QStringList>("writable");
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("expected");
  const QString cwd = u"/home/u/曲"_qs, docs = u"/home/u/ドキュメント"_qs, home = u"/home/u"_qs;
  const QString elsewhere = u"/usr/bin"_qs;
  const QStringList all = {cwd, docs, home};
  QTest::newRow("writable working folder keeps the bare name")
      << u"tonarik.txt"_qs << all << elsewhere << u"tonarik.txt"_qs;
  QTest::newRow("unwritable working folder")
      << u"tonarik.txt"_qs << QStringList{docs, home} << elsewhere << docs + u"/tonarik.txt"_qs;
  QTest::newRow("no documents folder") << u"tonarik.txt"_qs << QStringList{home} << elsewhere
                                       << home + u"/tonarik.txt"_qs;
  QTest::newRow("nothing writable ends at home")
      << u"tonarik.txt"_qs << QStringList{} << elsewhere << home + u"/tonarik.txt"_qs;
  QTest::newRow("confirmed path as it is")
      << u"/srv/曲/melody.txt"_qs << QStringList{docs} << elsewhere << u"/srv/曲/melody.txt"_qs;
  QTest::newRow("folder only, writable working folder") << QString() << all << elsewhere << cwd;
  QTest::newRow("folder only, documents") << QString() << QStringList{docs} << elsewhere << docs;
  QTest::newRow("folder only, home") << QString() << QStringList{} << elsewhere << home;
  // Started from its own folder (a build's bin/), as from a desktop menu.
  QTest::newRow("program's folder passed over") << u"tonarik.txt"_qs << all << cwd << docs + u"/tonarik.txt"_qs;
  QTest::newRow("program's folder written with a slash")
      << u"tonarik.txt"_qs << all << cwd + u"/"_qs << docs + u"/tonarik.txt"_qs;
  QTest::newRow("folder only, program's folder") << QString() << all << cwd << docs;
}

void DialogStartFolderTest::startPath() {
  QFETCH(QString, remembered);
  QFETCH(QStringList, writable);
  QFETCH(QString, program);
  QFETCH(QString, expected);
  const DialogStartPlaces places{u"/home/u/曲"_qs, u"/home/u/ドキュメント"_qs, u"/home/u"_qs, program};
  QCOMPARE(
      tonarik::DialogStartPath(remembered, places, [&](const QString& folder) { return writable.contains(folder); }),
      expected);
}

// Root may write anywhere, so the check of a folder without write permission
// runs as the unprivileged user "nobody" in a child process.
void DialogStartFolderTest::writableFolder() {
  QTemporaryDir root;
  QVERIFY(root.isValid());
  QVERIFY(QFile::setPermissions(
      root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
  const QString open = root.filePath(u"書ける"_qs), closed = root.filePath(u"書けない"_qs);
  const QString file = root.filePath(u"file"_qs);
  QVERIFY(QDir().mkdir(open) && QDir().mkdir(closed));
  QVERIFY(QFile::setPermissions(open, QFile::Permissions(0x7777)));
  QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
  QFile(file).open(QIODevice::WriteOnly);

  struct Case {
    QString folder;
    bool writable;
  };
  const Case cases[] = {
      {open, true}, {closed, false}, {file, false}, {root.filePath(u"missing"_qs), false}, {QString(), false}};
#ifndef Q_OS_WIN
  if (geteuid() == 0) {
    runAsNobody(cases);
    return;
  }
#endif
  for (const Case& c : cases) QVERIFY2(tonarik::IsWritableFolder(c.folder) == c.writable, qPrintable(c.folder));
}

#ifndef Q_OS_WIN
template <typename Cases>
void DialogStartFolderTest::runAsNobody(const Cases& cases) {
  const pid_t child = fork();
  QVERIFY(child >= 0);
  if (child == 0) {
    int wrong = 0;
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    for (const auto& c : cases) wrong += tonarik::IsWritableFolder(c.folder) != c.writable;
    _exit(wrong);
  }
  int status = 0;
  QCOMPARE(waitpid(child, &status, 0), child);
  QVERIFY(WIFEXITED(status));
  QCOMPARE(WEXITSTATUS(status), 0);
}
#endif

QTEST_GUILESS_MAIN(DialogStartFolderTest)
#include "dialog_start_folder_test.moc"
