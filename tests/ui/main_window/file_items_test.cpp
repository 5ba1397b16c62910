// The file menu's desktop items and what the window finds again at the next
// start, on a real window offscreen with real files in a temporary folder:
// 新規 and its undo, 上書き保存 with and without a file, the recent list
// (one gone), files dropped on the window and on the text box, and the
// roll's and the guide's places.
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "code_file.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "typing_guide.h"
#include "widget_lookup.h"

using tonarik::ChosenFile;
using tonarik::MainWindow;
using tonarik::testing::FolderAt;
using tonarik::testing::WhenModal;

namespace {

const QString NewStatus = u"新しいコードを始めました（元に戻すで前のコードに戻せます）。"_qs;
// One track, one quarter-note C4 at 96 ticks a quarter.
const QByteArray OneNoteMidi =
    QByteArray::fromHex("4d546864000000060000000100604d54726b0000000c00903c6460803c4000ff2f00");

// A window as the program makes it, with its state in `folder`.
struct Session {
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  FolderAt state;
  std::unique_ptr<MainWindow> window;

  explicit Session(const QString& folder) : state(folder), window(std::make_unique<MainWindow>(shell, files)) {
    files.realWrites = true;
    window->show();
    window->rememberIn(state);
  }
  template <typename T>
  T& control(const char* name) const {
    return tonarik::testing::ControlNamed<T>(*window, name);
  }
  QPlainTextEdit& text() const { return control<QPlainTextEdit>("Text1"); }
  QString status() const { return control<QLabel>("Label7").text(); }
  void trigger(const char* name) const { control<QAction>(name).trigger(); }
  void open(const QString& path) {
    files.openAnswer = ChosenFile{path, 0};
    trigger("Opn");
  }
  // The recent list as the menu shows it when it opens.
  QStringList recentItems() const {
    auto& menu = control<QMenu>("RecentFiles");
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    QStringList items;
    for (const QAction* action : menu.actions()) items.append(action->text());
    return items;
  }
  void drop(QWidget& target, const QString& path) const {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropped);
  }
};

}  // namespace

class FileItemsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void newCodeIsOneUndoStep();
  void saveAgainWithAndWithoutAFile();
  void recentFilesAcrossStartsAndOneGone();
  void filesDroppedOpenOrImport();
  void placesOfTheRollAndTheGuideComeBack();

 private:
  QString fixture(const QString& name, const QByteArray& bytes) {
    const QString path = folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }
  QByteArray codeBytes(const QString& text) {
    const std::string bytes = tonarik::CodeFileBytes(text.toStdU16String()).value();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString stateFolder() const { return folder->filePath(u"state"_qs); }

  std::unique_ptr<QTemporaryDir> folder;
};

void FileItemsTest::init() { folder = std::make_unique<QTemporaryDir>(); }

void FileItemsTest::newCodeIsOneUndoStep() {
  Session session(stateFolder());
  const QString path = fixture(u"song.txt"_qs, codeBytes(u"1　　2　　"_qs));
  session.open(path);
  QVERIFY(session.window->windowTitle().startsWith(u"song.txt"_qs));
  session.trigger("NewFile");
  QCOMPARE(session.text().toPlainText(), QString());
  QCOMPARE(session.status(), NewStatus);
  QCOMPARE(session.window->windowTitle(), u"Tonarik 1.5"_qs);
  QCOMPARE(session.window->saveFileName(), u"tonarik.txt"_qs);
  session.trigger("Und");
  QCOMPARE(session.text().toPlainText(), u"1　　2　　"_qs);
}

void FileItemsTest::saveAgainWithAndWithoutAFile() {
  Session session(stateFolder());
  session.text().setPlainText(u"3　　"_qs);
  // No file yet: 上書き保存 asks as 保存 does.
  const QString first = folder->filePath(u"first.txt"_qs);
  session.files.dialogAnswer = first;
  session.trigger("SaveAgain");
  QCOMPARE(session.files.writes.size(), 1);
  QCOMPARE(session.files.writes.last().first, first);
  QVERIFY(!session.window->isWindowModified());
  // With one, it writes there without asking, and the mark clears.
  session.files.dialogAnswer = folder->filePath(u"never.txt"_qs);
  session.text().moveCursor(QTextCursor::End);
  session.text().insertPlainText(u"4　　"_qs);
  QVERIFY(session.window->isWindowModified());
  session.trigger("SaveAgain");
  QCOMPARE(session.files.writes.size(), 2);
  QCOMPARE(session.files.writes.last(), (QPair<QString, QByteArray>{first, codeBytes(u"3　　4　　"_qs)}));
  QVERIFY(!session.window->isWindowModified());
  QVERIFY(!QFile::exists(folder->filePath(u"never.txt"_qs)));
}

void FileItemsTest::recentFilesAcrossStartsAndOneGone() {
  const QString code = fixture(u"a.txt"_qs, codeBytes(u"1　　"_qs));
  const QString midi = fixture(u"b.mid"_qs, OneNoteMidi);
  const QString saved = folder->filePath(u"c.txt"_qs);
  {
    Session session(stateFolder());
    QCOMPARE(session.recentItems(), QStringList{u"（なし）"_qs});
    session.open(code);
    session.files.openAnswer = ChosenFile{midi, 0};
    session.trigger("Imp");
    session.files.dialogAnswer = saved;
    session.trigger("Sve");
    session.open(code);
    const QStringList expected = {u"&1 "_qs + QDir::toNativeSeparators(code),
                                  u"&2 "_qs + QDir::toNativeSeparators(saved),
                                  u"&3 "_qs + QDir::toNativeSeparators(midi)};
    QCOMPARE(session.recentItems(), expected);
  }
  // The next start lists them too; a file gone since is dropped with a word.
  QFile::remove(saved);
  Session next(stateFolder());
  QCOMPARE(next.recentItems().size(), 3);
  QString message;
  WhenModal<QMessageBox> answer([&](QMessageBox& box) {
    message = box.text();
    box.accept();
  });
  next.control<QMenu>("RecentFiles").actions()[1]->trigger();
  QVERIFY(answer.seen());
  QCOMPARE(message, u"ファイルが見つかりません。一覧から外しました。\n"_qs + QDir::toNativeSeparators(saved));
  QCOMPARE(next.recentItems().size(), 2);
  // One picked opens as 開く does, or is read in as 読み込み does.
  next.control<QMenu>("RecentFiles").actions()[1]->trigger();
  QCOMPARE(next.text().toPlainText(), u"1　　"_qs);
  next.control<QMenu>("RecentFiles").actions()[0]->trigger();
  QCOMPARE(next.text().toPlainText(), u"1　　"_qs);
}

void FileItemsTest::filesDroppedOpenOrImport() {
  Session session(stateFolder());
  session.text().setPlainText(u"5　　"_qs);
  // A code file dropped on the text box opens; the box pastes nothing.
  session.drop(*session.text().viewport(), fixture(u"drop.txt"_qs, codeBytes(u"6　　"_qs)));
  QCOMPARE(session.text().toPlainText(), u"6　　"_qs);
  QVERIFY(session.window->windowTitle().startsWith(u"drop.txt"_qs));
  // A score dropped on the window is read in after the code.
  session.drop(*session.window, fixture(u"one.mid"_qs, OneNoteMidi));
  QCOMPARE(session.text().toPlainText(), u"6　　1　　"_qs);
  // A score behind another name asks first, as 開く does.
  bool asked = false;
  WhenModal<QMessageBox> answer([&](QMessageBox& box) {
    asked = box.text() == u"このファイルは楽譜のようです。読み込みますか？"_qs;
    box.button(QMessageBox::No)->click();
  });
  session.drop(*session.window, fixture(u"hidden.dat"_qs, OneNoteMidi));
  QVERIFY(asked);
  QCOMPARE(session.text().toPlainText(), u"6　　1　　"_qs);
}

void FileItemsTest::placesOfTheRollAndTheGuideComeBack() {
  const QRect rollPlace(60, 70, 700, 400);
  const QRect guidePlace(500, 90, 300, 420);
  {
    Session session(stateFolder());
    session.trigger("Roll");
    session.trigger("Gid");
    auto* roll = session.window->findChild<tonarik::PianoRollWindow*>();
    auto* guide = session.window->findChild<tonarik::TypingGuide*>();
    QVERIFY(roll && guide);
    roll->setGeometry(rollPlace);
    guide->setGeometry(guidePlace);
    guide->close();
  }
  Session next(stateFolder());
  auto* roll = next.window->findChild<tonarik::PianoRollWindow*>();
  QVERIFY(roll);
  QVERIFY(roll->isVisible());
  QCOMPARE(roll->geometry(), rollPlace);
  // The guide was closed: not shown, but where it stood once opened.
  QVERIFY(!next.window->findChild<tonarik::TypingGuide*>());
  next.trigger("Gid");
  auto* guide = next.window->findChild<tonarik::TypingGuide*>();
  QVERIFY(guide && guide->isVisible());
  QCOMPARE(guide->geometry(), guidePlace);
}

QTEST_MAIN(FileItemsTest)
#include "file_items_test.moc"
