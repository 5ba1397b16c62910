// File > 開く on real files in a temporary folder; the dialog is answered by
// the recording stand-in, the files are read for real.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>

#include "application_setup.h"
#include "code_file.h"
#include "code_reader.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "recording_services.h"
#include "widget_lookup.h"
#include "worked_example.h"

using tonarik::ChosenFile;
using tonarik::MainWindow;
using tonarik::testing::CatchMessage;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;
using tonarik::testing::WhenModal;

namespace {

const QString WorkedExample = QString::fromStdU16String(std::u16string(tonarik::testing::WorkedExampleCode));

QByteArray CodeBytes(const QString& text) {
  const std::string bytes = tonarik::CodeFileBytes(text.toStdU16String()).value();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool WriteContent(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class OpenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void opensFile_data();
  void opensFile();
  void savedFileOpensToTheSameText();
  void unreadableFileWarnsAndKeepsText_data();
  void unreadableFileWarnsAndKeepsText();
  void openingIsOneUndoStep();
  void pressAfterOpening_data();
  void pressAfterOpening();
  void dialogAndProposals();
  void firstProblemIsSelected();
  void aScoreAsksToBeImportedInstead();
  void aSlowOpenShowsProgressAndCancelKeepsTheText();
  void blankLinesTakeNoParagraphOfTheirOwn();
  void aKilledWritesOldContentIsOfferedBack_data();
  void aKilledWritesOldContentIsOfferedBack();
  void aGivenFileOpensOrImportsByItsName_data();
  void aGivenFileOpensOrImportsByItsName();

 private:
  template <typename T>
  T& control(const char* name) {
    return tonarik::testing::ControlNamed<T>(*window, name);
  }
  QPlainTextEdit& text1() { return control<QPlainTextEdit>("Text1"); }
  QLabel& label7() { return control<QLabel>("Label7"); }
  void trigger(const char* action) { control<QAction>(action).trigger(); }

  // Opens `path` through File > 開く as if the user had chosen it.
  void open(const QString& path) {
    files.openAnswer = ChosenFile{path, 0};
    trigger("Opn");
  }
  QString fixture(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    if (!WriteContent(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    return path;
  }
  void press(int pitch, int length) {
    auto& list1 = control<QListWidget>("List1");
    auto& list2 = control<QListWidget>("List2");
    list1.setCurrentRow(pitch);
    list2.setCurrentRow(length);
    QTest::mouseClick(&control<QPushButton>("Command1"), Qt::LeftButton);
  }

  QTemporaryDir folder;
  RecordingShellService shell;
  RecordingFileService files;
  std::unique_ptr<MainWindow> window;
};

void OpenTest::initTestCase() {
  tonarik::SetUpApplication(*qApp);
  QVERIFY(folder.isValid());
}

void OpenTest::init() {
  files = {};
  window = std::make_unique<MainWindow>(shell, files);
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void OpenTest::cleanup() { window.reset(); }

void OpenTest::opensFile_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("status");
  QTest::addColumn<int>("lastPitch");
  QTest::newRow("worked example") << CodeBytes(WorkedExample) << WorkedExample << u"6 個の音符を読み込みました。"_qs
                                  << 7;
  QTest::newRow("CR LF and lone CR") << QByteArray("1\r\n4\x81\x7E\x32\r5") << u"1\n4×2\n5"_qs
                                     << u"3 個の音符を読み込みました。"_qs << 4;
  QTest::newRow("invalid bytes")
      << QByteArray("1\x81\x40\x85\x40\x81\x40\x32\x81\x40\x81") << u"1　\uFFFD　2　\uFFFD"_qs
      << u"1行3列: ここに書けない文字です（ほか 1 件） 読めないバイト列 2 か所を � にしました。"_qs << 1;
  QTest::newRow("hand edit") << QByteArray("1 2\n3\xC3\x97\x34") << u"1 2\n3ﾃ�4"_qs
                             << u"2行2列: ここに書けない文字です 読めないバイト列 1 か所を � にしました。"_qs << 3;
  QTest::newRow("empty file") << QByteArray() << QString() << u"0 個の音符を読み込みました。"_qs << 8;
}

void OpenTest::opensFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QFETCH(QString, status);
  QFETCH(int, lastPitch);
  text1().setPlainText(u"5　　"_qs);
  const QString path = fixture(u"song.txt"_qs, bytes);
  open(path);
  QCOMPARE(text1().toPlainText(), text);
  QCOMPARE(label7().text(), status);
  QCOMPARE(window->lastPitch(), lastPitch);
  QCOMPARE(files.reads, QStringList{path});
  // The next save proposes the opened file.
  QCOMPARE(window->saveFileName(), path);
}

void OpenTest::savedFileOpensToTheSameText() {
  const QString text = WorkedExample + u"\n\n4×6　　*×3　　"_qs;
  text1().setPlainText(text);
  files.dialogAnswer = folder.filePath(u"saved.txt"_qs);
  trigger("Sve");
  QCOMPARE(files.writes.size(), 1);
  const QString path = fixture(u"saved.txt"_qs, files.writes.first().second);
  text1().clear();
  open(path);
  QCOMPARE(text1().toPlainText(), text);
  QCOMPARE(label7().text(), u"7 個の音符を読み込みました。"_qs);
}

void OpenTest::unreadableFileWarnsAndKeepsText_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<qint64>("size");       // -1: no such file, -2: a folder, -3: the bytes
  QTest::addColumn<QByteArray>("bytes");  // written when `size` is -3
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << u"missing.txt"_qs << qint64{-1} << QByteArray()
                           << u"ファイルまたはフォルダーがありません"_qs;
  QTest::newRow("folder") << u"folder.txt"_qs << qint64{-2} << QByteArray() << u"フォルダーです"_qs;
  QTest::newRow("one byte over 16 MiB") << u"large.txt"_qs << qint64{16 * 1024 * 1024 + 1} << QByteArray()
                                        << u"ファイルが大きすぎます（16 MiB まで）"_qs;
  // What is no code is refused as what it seems to be, not shown as noise.
  QTest::newRow("PDF") << u"sheet.pdf"_qs << qint64{-3} << QByteArray("%PDF-1.4\n1 0 obj\n")
                       << u"PDF 文書のようです。コードでも、読める楽譜や録音でもありません"_qs;
  QTest::newRow("PNG") << u"picture.txt"_qs << qint64{-3} << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)
                       << u"PNG 画像のようです"_qs;
  QTest::newRow("a text with no key") << u"letter.txt"_qs << qint64{-3} << QByteArray("Dear friend,\n")
                                      << u"コードのキー（0～7、*、→）のない文章のようです"_qs;
}

void OpenTest::unreadableFileWarnsAndKeepsText() {
  QFETCH(QString, name);
  QFETCH(qint64, size);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  const QString path = size == -3 ? fixture(name, bytes) : folder.filePath(name);
  if (size == -2) QVERIFY(QDir().mkpath(path));
  if (size >= 0) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
  }
  const QString before = u"5　　"_qs;
  text1().setPlainText(before);
  label7().setText(u"前の状態"_qs);
  const QString saveFileName = window->saveFileName();

  ShownMessage shown;
  const auto catcher = CatchMessage(shown);
  open(path);
  QVERIFY(catcher->seen());
  QCOMPARE(shown.icon, QMessageBox::Warning);
  QCOMPARE(shown.title, u"ファイルを開く"_qs);
  QVERIFY2(shown.text.startsWith(u"ファイルを開けませんでした。\n"_qs + QDir::toNativeSeparators(path) + u'\n'),
           qPrintable(shown.text));
  QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
  QCOMPARE(text1().toPlainText(), before);
  QCOMPARE(label7().text(), u"前の状態"_qs);
  QCOMPARE(window->saveFileName(), saveFileName);
  if (size >= 0) QFile::remove(path);
}

void OpenTest::openingIsOneUndoStep() {
  text1().setPlainText(u"5　　"_qs);
  text1().appendPlainText(u"6　　"_qs);
  const QString before = text1().toPlainText();
  open(fixture(u"undo.txt"_qs, "1\r\n2"));
  QCOMPARE(text1().toPlainText(), u"1\n2"_qs);
  text1().undo();
  QCOMPARE(text1().toPlainText(), before);
  text1().redo();
  QCOMPARE(text1().toPlainText(), u"1\n2"_qs);
}

void OpenTest::pressAfterOpening_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("pitch");
  QTest::addColumn<QString>("text");
  // ファ 4分 pressed after the file.
  QTest::newRow("same pitch gets the arrow")
      << QByteArray("1\x81\x40\x81\x40\x34\x81\x40\x81\x40") << 3 << u"1　　4　　→　　4　　"_qs;
  QTest::newRow("another pitch none") << QByteArray("1\x81\x40\x81\x40\x34\x81\x40\x81\x40") << 0
                                      << u"1　　4　　1　　"_qs;
  QTest::newRow("rest after rest") << QByteArray("0\x81\x40\x81\x40*\x81\x7E\x34\x81\x40\x81\x40") << 7
                                   << u"0　　*×4　　→　　0　　"_qs;
  QTest::newRow("file with no entry") << QByteArray("\x81\x40") << 3 << u"　4　　"_qs;
}

void OpenTest::pressAfterOpening() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, pitch);
  QFETCH(QString, text);
  open(fixture(u"press.txt"_qs, bytes));
  press(pitch, 0);
  QCOMPARE(text1().toPlainText(), text);
}

void OpenTest::dialogAndProposals() {
  // Cancelled: nothing is read and nothing changes.
  text1().setPlainText(u"5　　"_qs);
  trigger("Opn");
  QCOMPARE(files.dialogCalls.size(), 1);
  QCOMPARE(files.dialogCalls[0].title, u"ファイルを開く"_qs);
  QCOMPARE(files.dialogCalls[0].filter, u"Text File(*.txt);;すべてのファイル(*)"_qs);
  QCOMPARE(files.dialogCalls[0].proposedFileName, QFileInfo(u"tonarik.txt"_qs).absolutePath());
  QVERIFY(files.reads.isEmpty());
  QCOMPARE(text1().toPlainText(), u"5　　"_qs);

  QVERIFY(QDir().mkpath(folder.filePath(u"sub"_qs)));
  const QString opened = fixture(u"sub/opened.txt"_qs, "1");
  open(opened);
  trigger("Opn");
  QCOMPARE(files.dialogCalls.last().proposedFileName, folder.filePath(u"sub"_qs));

  // A confirmed save moves the proposal along too.
  files.dialogAnswer = folder.filePath(u"saved.txt"_qs);
  trigger("Sve");
  QCOMPARE(files.dialogCalls.last().proposedFileName, opened);
  files.openAnswer.reset();
  trigger("Opn");
  QCOMPARE(files.dialogCalls.last().proposedFileName, folder.path());
}

void OpenTest::firstProblemIsSelected() {
  open(fixture(u"problem.txt"_qs, "1\x81\x40\x81\x40\x33\x81\x7E\x34\x81\x40"));
  QCOMPARE(text1().textCursor().selectedText(), u"3×4"_qs);
}

// A MIDI file opened by mistake: 開く asks, and reads it in as 読み込み
// would, or leaves the text as it was.
void OpenTest::aScoreAsksToBeImportedInstead() {
  // One track, one quarter-note C4 at 96 ticks a quarter.
  const QByteArray midi = QByteArray::fromHex("4d546864000000060000000100604d54726b0000000c00903c6460803c4000ff2f00");
  // An RTTTL ringtone saved as .txt, known by its head.
  const QString ringtone = fixture(u"ring.txt"_qs, "Ring:o=4,b=80:e");
  for (const QString& path : {fixture(u"song.mid"_qs, midi), ringtone}) {
    for (const bool yes : {false, true}) {
      text1().setPlainText(u"5　　"_qs);
      QString question;
      WhenModal<QMessageBox> answer([&](QMessageBox& box) {
        question = box.text();
        box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      open(path);
      QVERIFY(answer.seen());
      QCOMPARE(question, u"このファイルは楽譜のようです。読み込みますか？"_qs);
      QCOMPARE(text1().toPlainText(), yes ? u"5　　"_qs + (path == ringtone ? u"3　　"_qs : u"1　　"_qs) : u"5　　"_qs);
    }
  }
  QCOMPARE(label7().text(), u"1 個の音符を読み込みました（テンポ 80）。"_qs);
}

// Reading a file runs off the GUI thread: when it takes longer than half a
// second the progress dialog comes, and its キャンセル leaves the text.
void OpenTest::aSlowOpenShowsProgressAndCancelKeepsTheText() {
  const QString path = fixture(u"slow.txt"_qs, CodeBytes(WorkedExample));
  std::atomic<bool> released = false;
  files.whileReading = [&released] {
    for (int waited = 0; !released && waited < 10'000; waited += 10) QThread::msleep(10);
  };
  text1().setPlainText(u"5　　"_qs);
  QString label;
  WhenModal<QProgressDialog> cancel([&](QProgressDialog& dialog) {
    label = dialog.labelText();
    dialog.findChild<QPushButton*>()->click();
    released = true;
  });
  open(path);
  released = true;
  QVERIFY(cancel.seen());
  QCOMPARE(label, u"slow.txt を開いています…"_qs);
  QCOMPARE(text1().toPlainText(), u"5　　"_qs);
  QCOMPARE(label7().text(), u"開くのをキャンセルしました。"_qs);
  QVERIFY(window->saveFileName() != path);
}

// A line of blanks or of nothing is a line separator inside the paragraph
// before it: the file comes back byte for byte, and the largest file of
// line feeds alone is a few thousand paragraphs, not 16 million (2.4 GB).
void OpenTest::blankLinesTakeNoParagraphOfTheirOwn() {
  const QByteArray bytes = "\r\n1\r\n\r\n \x81\x40\r\n2\r\n\r\n";
  open(fixture(u"blank lines.txt"_qs, bytes));
  QCOMPARE(text1().document()->blockCount(), 3);  // after the lines "1" and "2"
  QCOMPARE(text1().toPlainText(), u"\n1\n\n 　\n2\n\n"_qs);
  files.dialogAnswer = folder.filePath(u"saved.txt"_qs);
  trigger("Sve");
  QCOMPARE(files.writes.size(), 1);
  QCOMPARE(files.writes.first().second, bytes);

  open(fixture(u"line feeds.txt"_qs, QByteArray(static_cast<qsizetype>(tonarik::MaxCodeFileBytes), '\n')));
  QCOMPARE(label7().text(), u"0 個の音符を読み込みました。"_qs);
  QVERIFY2(text1().document()->blockCount() < 10'000, qPrintable(QString::number(text1().document()->blockCount())));
  QFile::remove(folder.filePath(u"line feeds.txt"_qs));
}

// A write in place killed half way left the file partial and its old
// content in a hidden copy beside it; 開く and 保存 of the file offer it back.
void OpenTest::aKilledWritesOldContentIsOfferedBack_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("shown");    // the code text after the command
  QTest::addColumn<QByteArray>("file");  // the file's content after it
  QTest::addColumn<bool>("copyLeft");
  QTest::addColumn<int>("writes");
  QTest::newRow("開く, はい") << false << true << u"1　2"_qs << QByteArray("1\x81\x40\x32") << false << 0;
  QTest::newRow("開く, いいえ") << false << false << u"1　"_qs << QByteArray("1\x81\x40") << true << 0;
  QTest::newRow("保存, はい") << true << true << u"5"_qs << QByteArray("1\x81\x40\x32") << false << 0;
  QTest::newRow("保存, いいえ") << true << false << u"5"_qs << QByteArray("5") << true << 1;
}

void OpenTest::aKilledWritesOldContentIsOfferedBack() {
  QFETCH(bool, save);
  QFETCH(bool, yes);
  QFETCH(QString, shown);
  QFETCH(QByteArray, file);
  QFETCH(bool, copyLeft);
  QFETCH(int, writes);
  const QString path = fixture(u"partial.txt"_qs, "1\x81\x40");
  const QString copy = fixture(u".partial.txt.old.Ab12Cd"_qs, "1\x81\x40\x32");
  files.realWrites = true;
  QString question;
  WhenModal<QMessageBox> answer([&](QMessageBox& box) {
    question = box.text();
    box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
  });
  if (save) {
    text1().setPlainText(u"5"_qs);
    files.dialogAnswer = path;
    trigger("Sve");
  } else {
    open(path);
  }
  QVERIFY(answer.seen());
  QVERIFY2(question.contains(QDir::toNativeSeparators(copy)), qPrintable(question));
  QCOMPARE(text1().toPlainText(), shown);
  QFile written(path);
  QVERIFY(written.open(QIODevice::ReadOnly));
  QCOMPARE(written.readAll(), file);
  QCOMPARE(QFile::exists(copy), copyLeft);
  QCOMPARE(files.writes.size(), writes);
  if (save && yes)
    QCOMPARE(label7().text(), QDir::toNativeSeparators(path) + u" を元の内容に戻しました。保存はしていません。"_qs);
  QFile::remove(copy);
}

// A file given on the command line: no dialog, a melody by its name read in
// after the text, anything else opened in its place.
void OpenTest::aGivenFileOpensOrImportsByItsName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("saveFileName");
  const QByteArray midi = QByteArray::fromHex("4d546864000000060000000100604d54726b0000000c00903c6460803c4000ff2f00");
  QTest::newRow("code file") << u"song.txt"_qs << CodeBytes(WorkedExample) << WorkedExample << u"song.txt"_qs;
  QTest::newRow("MIDI file") << u"song.mid"_qs << midi << u"5　　1　　"_qs << u"tonarik.txt"_qs;
  QTest::newRow("ABC file") << u"tune.abc"_qs << QByteArray("X:1\nK:C\nE2|\n") << u"5　　3　　"_qs << u"tonarik.txt"_qs;
}

void OpenTest::aGivenFileOpensOrImportsByItsName() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QFETCH(QString, saveFileName);
  text1().setPlainText(u"5　　"_qs);
  const QString path = fixture(name, bytes);
  // Relative, as a terminal gives it.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(folder.path());
  window->openGivenFile(name);
  QDir::setCurrent(previous);
  QCOMPARE(text1().toPlainText(), text);
  QCOMPARE(files.reads, QStringList{path});
  QVERIFY(files.dialogCalls.isEmpty());
  QCOMPARE(QFileInfo(window->saveFileName()).fileName(), saveFileName);
}

QTEST_MAIN(OpenTest)
#include "open_test.moc"
