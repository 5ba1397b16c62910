// Help > 目次 on a real X display with the real desktop shell: the desktop's
// handler (a stand-in xdg-open first in PATH, which writes down its
// arguments) is handed the help file of the working directory of the moment.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "main_window.h"
#include "recording_services.h"
#include "shell_service.h"

class HelpXdgOpenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void contentsHandsHelpFileOfWorkingDirectoryToXdgOpen();

 private:
  QTemporaryDir m_bin;
  QString m_log;
};

void HelpXdgOpenTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY(m_bin.isValid());
  m_log = m_bin.filePath("xdg-open.log");
  QFile script(m_bin.filePath("xdg-open"));
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_log.toUtf8() + ".part'\nmv '" + m_log.toUtf8() + ".part' '" +
               m_log.toUtf8() + "'\n");
  script.close();
  QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
  qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

void HelpXdgOpenTest::contentsHandsHelpFileOfWorkingDirectoryToXdgOpen() {
  QTemporaryDir root;
  // Blanks and Japanese in the folder name must survive the trip.
  const QString workDir = root.filePath("作業 フォルダ");
  QVERIFY(QDir().mkpath(workDir));
  QFile help(workDir + "/help.chm");
  QVERIFY(help.open(QIODevice::WriteOnly));
  help.close();
  const QString startDir = QDir::currentPath();
  QVERIFY(QDir::setCurrent(workDir));

  auto shell = tonarik::MakeSystemShellService();
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow form(*shell, files);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* contents = form.findChild<QAction*>("HlpInd");
  QVERIFY(contents);
  contents->trigger();
  QDir::setCurrent(startDir);

  // xdg-open runs as a process of its own; wait for its note.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_log), 20000);
  QFile log(m_log);
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> arguments = log.readAll().split('\n');
  QCOMPARE(arguments.size(), 2);  // one argument and the final line break
  const QUrl handed = QUrl::fromEncoded(arguments.first(), QUrl::StrictMode);
  QVERIFY(handed.isLocalFile());
  QCOMPARE(handed.toLocalFile(), QDir(workDir).canonicalPath() + "/help.chm");
}

QTEST_MAIN(HelpXdgOpenTest)
#include "help_xdg_open_test.moc"
