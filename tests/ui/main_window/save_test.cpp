// The save and exit commands of the main window, against the real save
// dialog and real files in temporary folders.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;
using tonarik::testing::WhenModal;
using namespace tonarik::testing::save;

class SaveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void savedBytes_data();
  void savedBytes();
  void saveChangesNothingInTheWindow();
  void realDialogSettingsAndTypedName();
  void secondSaveProposesConfirmedPathAndReplaces();
  void cancelCreatesNothing();
  void savedThroughEveryName_data();
  void savedThroughEveryName();
  void byeEndsAtOnceWithoutClosing();
};

void SaveTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void SaveTest::savedBytes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("expectedHex");

  QTest::newRow("worked example") << WorkedExample << WorkedExampleHex;
  QTest::newRow("several lines") << u"1　　\n\n→　　\n"_qs
                                 << QByteArray("31 81 40 81 40 0D 0A 0D 0A 81 A8 81 40 81 40 0D 0A");
  QTest::newRow("empty") << QString() << QByteArray();
  QTest::newRow("characters outside 932") << u"1ß€😀2"_qs << QByteArray("31 3F 3F 3F 32");
  // As the text box holds it: not turned into a plain space on the way.
  QTest::newRow("no-break space") << u"1\u00A02"_qs << QByteArray("31 3F 32");
  QTest::newRow("line separator") << u"1\u20282"_qs << QByteArray("31 0D 0A 32");
}

// What lands on disk, through the window and the real writer.
void SaveTest::savedBytes() {
  QFETCH(QString, text);
  QFETCH(QByteArray, expectedHex);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  RecordingShellService shell;
  AnsweredDialogRealWriter files;
  files.answer = folder.filePath(u"code.txt"_qs);
  MainWindow form(shell, files);
  text1(form).setPlainText(text);

  const QString held = text1(form).document()->toRawText();

  ShownMessage shown;
  const auto catcher = CatchMessage(shown);
  trigger(form, "Sve");

  QCOMPARE(Hex(ContentOf(*files.answer)), expectedHex);
  QCOMPARE(EntriesOf(folder.path()), QStringList{u"code.txt"_qs});
  QVERIFY2(!catcher->seen(), qPrintable(shown.text));  // success is silent
  QCOMPARE(text1(form).document()->toRawText(), held);
}

void SaveTest::saveChangesNothingInTheWindow() {
  RecordingShellService shell;
  RecordingFileService files;
  files.dialogAnswer = u"/nowhere/code.txt"_qs;
  MainWindow form(shell, files);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto& list1 = *form.findChild<QListWidget*>(u"List1"_qs);
  auto& list2 = *form.findChild<QListWidget*>(u"List2"_qs);
  auto& combo1 = *form.findChild<QComboBox*>(u"Combo1"_qs);
  auto& combo2 = *form.findChild<QComboBox*>(u"Combo2"_qs);
  auto& label7 = *form.findChild<QLabel*>(u"Label7"_qs);
  auto clickRow = [](QListWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  };
  clickRow(list1, 3);
  clickRow(list2, 2);
  QTest::mouseClick(form.findChild<QPushButton*>(u"Command1"_qs), Qt::LeftButton);
  combo1.setCurrentIndex(1);
  combo2.setCurrentIndex(2);
  const QString text = text1(form).toPlainText();
  QVERIFY(!text.isEmpty());

  trigger(form, "Sve");

  QCOMPARE(files.writes.size(), 1);
  QCOMPARE(text1(form).toPlainText(), text);
  // Only the status line changes: it says where the code went.
  QCOMPARE(label7.text(), QDir::toNativeSeparators(u"/nowhere/code.txt"_qs) + u" に保存しました。"_qs);
  QCOMPARE(form.lastPitch(), 3);
  QCOMPARE(list1.selectionModel()->selectedIndexes().value(0).row(), 3);
  QCOMPARE(list2.selectionModel()->selectedIndexes().value(0).row(), 2);
  QCOMPARE(combo1.currentIndex(), 1);
  QCOMPARE(combo2.currentIndex(), 2);
}

// The one test that opens Qt's own dialog and types into it like a user.
void SaveTest::realDialogSettingsAndTypedName() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  RecordingShellService shell;
  auto files = tonarik::MakeSystemFileService();
  MainWindow form(shell, *files);
  form.show();
  text1(form).setPlainText(WorkedExample);

  QString title, proposed, defaultSuffix;
  QStringList filters, listedFilters;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  WhenModal<QFileDialog> typeName([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    mode = dialog.acceptMode();
    defaultSuffix = dialog.defaultSuffix();
    auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_qs);
    auto* types = dialog.findChild<QComboBox*>(u"fileTypeCombo"_qs);
    proposed = name->text();
    for (int i = 0; i < types->count(); ++i) listedFilters << types->itemText(i);
    dialog.setDirectory(folder.path());
    name->clear();
    QTest::keyClicks(name, u"melody"_qs);
    ClickSave(dialog);
  });
  trigger(form, "Sve");

  QVERIFY(typeName.seen());
  QCOMPARE(title, u"ファイルの保存"_qs);
  QCOMPARE(filters, QStringList{u"Text File(*.txt)"_qs});
  QCOMPARE(listedFilters, QStringList{u"Text File(*.txt)"_qs});
  QCOMPARE(proposed, u"tonarik.txt"_qs);
  QCOMPARE(mode, QFileDialog::AcceptSave);
  QCOMPARE(defaultSuffix, QString());
  // No extension is added to a name typed without one.
  QCOMPARE(EntriesOf(folder.path()), QStringList{u"melody"_qs});
  QCOMPARE(Hex(ContentOf(folder.filePath(u"melody"_qs))), WorkedExampleHex);
  QCOMPARE(form.saveFileName(), folder.filePath(u"melody"_qs));
}

void SaveTest::secondSaveProposesConfirmedPathAndReplaces() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(u"code"_qs);
  RecordingShellService shell;
  AnsweredDialogRealWriter files;
  MainWindow form(shell, files);

  files.answer = path;
  text1(form).setPlainText(u"1　　"_qs);
  trigger(form, "Sve");
  files.answer.reset();  // a cancel leaves the remembered path as it was
  trigger(form, "Sve");
  files.answer = path;
  text1(form).setPlainText(u"2"_qs);
  trigger(form, "Sve");

  QCOMPARE(files.proposals, (QStringList{u"tonarik.txt"_qs, path, path}));
  QCOMPARE(ContentOf(path), QByteArray("2"));
  QCOMPARE(EntriesOf(folder.path()), QStringList{u"code"_qs});

  // The real dialog opens on that path, and replacing the file asks first.
  auto system = tonarik::MakeSystemFileService();
  QString proposedFolder, proposedName;
  WhenModal<QMessageBox> allowReplace([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  WhenModal<QFileDialog> confirm([&](QFileDialog& dialog) {
    proposedFolder = dialog.directory().absolutePath();
    proposedName = dialog.findChild<QLineEdit*>(u"fileNameEdit"_qs)->text();
    ClickSave(dialog);
  });
  const auto chosen = system->askSaveFileName(&form, u"ファイルの保存"_qs, u"Text File(*.txt)"_qs, path);
  QCOMPARE(proposedFolder, QDir(folder.path()).absolutePath());
  QCOMPARE(proposedName, u"code"_qs);
  QVERIFY(allowReplace.seen());
  QCOMPARE(chosen, std::optional<QString>(path));
}

void SaveTest::cancelCreatesNothing() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString oldCurrent = QDir::currentPath();
  // The first dialog proposes a bare "tonarik.txt", which lives in the
  // current folder.
  QVERIFY(QDir::setCurrent(folder.path()));
  RecordingShellService shell;
  auto files = tonarik::MakeSystemFileService();
  MainWindow form(shell, *files);
  text1(form).setPlainText(WorkedExample);

  WhenModal<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
  ShownMessage shown;
  const auto message = CatchMessage(shown);
  trigger(form, "Sve");
  QDir::setCurrent(oldCurrent);

  QVERIFY(cancel.seen());
  QVERIFY(!message->seen());
  QCOMPARE(EntriesOf(folder.path()), QStringList());
  QCOMPARE(form.saveFileName(), u"tonarik.txt"_qs);
  QCOMPARE(text1(form).toPlainText(), WorkedExample);
}

void SaveTest::savedThroughEveryName_data() {
  QTest::addColumn<bool>("hardLink");
  QTest::newRow("second hard link") << true;
  QTest::newRow("symbolic link") << false;
}

// The file behind both names gets the code, silently; the names stay as
// they were.
void SaveTest::savedThroughEveryName() {
#ifdef Q_OS_UNIX
  QFETCH(bool, hardLink);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString content = folder.filePath(u"melody.txt"_qs);
  const QString path = folder.filePath(u"code.txt"_qs);
  QVERIFY(WriteContent(content, "old code\r\n"));
  if (hardLink) {
    QCOMPARE(link(QFile::encodeName(content).constData(), QFile::encodeName(path).constData()), 0);
  } else {
    QVERIFY(QFile::link(u"melody.txt"_qs, path));
  }
  struct stat before {};
  QCOMPARE(stat(QFile::encodeName(content).constData(), &before), 0);

  RecordingShellService shell;
  AnsweredDialogRealWriter files;
  files.answer = path;
  MainWindow form(shell, files);
  text1(form).setPlainText(WorkedExample);
  ShownMessage shown;
  const auto catcher = CatchMessage(shown);
  trigger(form, "Sve");

  QVERIFY2(!catcher->seen(), qPrintable(shown.text));
  QCOMPARE(Hex(ContentOf(content)), WorkedExampleHex);
  QCOMPARE(Hex(ContentOf(path)), WorkedExampleHex);
  QCOMPARE(QFileInfo(path).isSymLink(), !hardLink);
  struct stat after {};
  QCOMPARE(stat(QFile::encodeName(content).constData(), &after), 0);
  QCOMPARE(after.st_nlink, before.st_nlink);
  if (hardLink) QCOMPARE(after.st_ino, before.st_ino);
  QCOMPARE(EntriesOf(folder.path()), (QStringList{u"code.txt"_qs, u"melody.txt"_qs}));
#else
  QSKIP("hard and symbolic links as POSIX has them");
#endif
}

namespace {
class CloseEventCounter : public QObject {
 public:
  int closes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++closes;
    return false;
  }
};
}  // namespace

void SaveTest::byeEndsAtOnceWithoutClosing() {
  RecordingShellService shell;
  RecordingFileService files;
  MainWindow form(shell, files);
  form.show();
  text1(form).setPlainText(WorkedExample);  // never saved
  CloseEventCounter counter;
  form.installEventFilter(&counter);

  QTimer::singleShot(0, &form, [&form] { trigger(form, "Bye"); });
  // Only there so that a broken exit cannot hang the run.
  QTimer hangGuard;
  hangGuard.setSingleShot(true);
  connect(&hangGuard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  hangGuard.start(10'000);
  const int exitCode = QCoreApplication::exec();

  QCOMPARE(exitCode, 0);
  QCOMPARE(counter.closes, 0);
  QVERIFY(files.dialogCalls.isEmpty());
  QVERIFY(files.writes.isEmpty());
}

QTEST_MAIN(SaveTest)
#include "save_test.moc"
