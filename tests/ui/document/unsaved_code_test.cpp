// The unsaved code text kept in the state folder on exit and a second after
// an edit (five at the latest while the typing goes on), brought back at the
// next start; nothing kept while the text equals its file; a file for each
// window; the window's title with the file and the modified mark.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "code_document.h"
#include "main_window.h"
#include "note_composer.h"
#include "recording_services.h"
#include "state_folder.h"
#include "unsaved_code.h"
#include "widget_lookup.h"

using tonarik::KeptCode;
using tonarik::MainWindow;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;

namespace {

const QString RestoredStatus = u"前回保存していなかったコードを戻しました。"_qs;

using tonarik::testing::FolderAt;

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The contents of the kept files in `folder`, in the order they were made.
QList<QByteArray> KeptIn(const tonarik::StateFolder& folder) {
  QList<QByteArray> contents;
  for (const QFileInfo& file :
       QDir(folder.path()).entryInfoList({u"unsaved*.txt"_qs}, QDir::Files, QDir::Time | QDir::Reversed))
    contents.append(ContentOf(file.filePath()));
  return contents;
}

// A window as the program makes it, keeping its unsaved code in `folder`.
struct Session {
  explicit Session(const tonarik::StateFolder& folder) : window(std::make_unique<MainWindow>(shell, files)) {
    files.realWrites = true;
    window->keepUnsavedCodeIn(folder);
  }
  QPlainTextEdit& text() const { return tonarik::testing::ControlNamed<QPlainTextEdit>(*window, "Text1"); }
  QString status() const { return tonarik::testing::ControlNamed<QLabel>(*window, "Label7").text(); }
  void trigger(const char* action) const { tonarik::testing::ControlNamed<QAction>(*window, action).trigger(); }
  void type(const QString& typed) const {
    QTextCursor cursor = text().textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(typed);
    text().setTextCursor(cursor);
  }
  void save(const QString& path) {
    files.dialogAnswer = path;
    trigger("Sve");
  }
  void open(const QString& path) {
    files.openAnswer = tonarik::ChosenFile{path, 0};
    trigger("Opn");
  }

  RecordingShellService shell;
  RecordingFileService files;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

class UnsavedCodeTest : public QObject {
  Q_OBJECT

 private slots:
  void keptFileReadsBackExactly() {
    struct Case {
      const char* what;
      KeptCode kept;
    };
    const Case cases[] = {
        {"nothing", {u""_qs, u""_qs}},
        {"one line, no file", {u"1　*×2　3"_qs, u""_qs}},
        {"paragraphs and a line break",
         {u"1　2\u20293\u2028"
          "5\u2029"_qs,
          u"/tmp/a.txt"_qs}},
        {"a name with a line break, a percent sign and Japanese", {u"1"_qs, u"/tmp/曲\n%41.txt"_qs}},
    };
    for (const Case& c : cases) {
      const QByteArray bytes = tonarik::KeptCodeBytes(c.kept);
      QCOMPARE(bytes.count('\n') - c.kept.text.count(QChar::ParagraphSeparator), 1);
      QVERIFY2(tonarik::ReadKeptCode(bytes) == c.kept, c.what);
    }
    // The code reads in any editor: UTF-8 after the name's line.
    QCOMPARE(tonarik::KeptCodeBytes({u"ド\u2029レ"_qs, u"/a b.txt"_qs}), "/a%20b.txt\n" + u"ド\nレ"_qs.toUtf8());
  }

  void keptOnExitAndRestoredAtTheNextStart() {
    QTemporaryDir files;
    const FolderAt folder(files.filePath(u"state/tonarik"_qs));
    const QString codeFile = files.filePath(u"melody.txt"_qs);
    const QString unsaved =
        u"1　*×2\u20293×5\u2028"
        "2"_qs;
    {
      Session first(folder);
      QCOMPARE(first.window->windowTitle(), u"Tonarik 1.5"_qs);
      first.type(u"1　*×2"_qs);
      first.save(codeFile);
      QCOMPARE(first.window->windowTitle(), u"melody.txt[*] - Tonarik 1.5"_qs);
      QVERIFY(!first.window->isWindowModified());
      first.type(
          u"\u2029"
          "3×5\u2028"
          "2"_qs);
      QVERIFY(first.window->isWindowModified());
      QVERIFY(KeptIn(folder).isEmpty());
      first.trigger("Bye");
    }  // the window goes after the event loop, as at every exit
    QCOMPARE(KeptIn(folder), QList{tonarik::KeptCodeBytes({unsaved, codeFile})});

    Session second(folder);
    QCOMPARE(second.text().document()->toRawText(), unsaved);
    QCOMPARE(second.status(), RestoredStatus);
    QCOMPARE(second.window->lastPitch(), 1);  // the last entry is 2 (レ)
    QCOMPARE(second.window->saveFileName(), codeFile);
    QCOMPARE(second.window->windowTitle(), u"melody.txt[*] - Tonarik 1.5"_qs);
    QVERIFY(second.window->isWindowModified());
    // The next press follows the restored text.
    second.window->codeDocument().undo();
    QCOMPARE(second.text().document()->toRawText(), QString());
    QCOMPARE(second.window->lastPitch(), tonarik::NoLastPitch);
  }

  void nothingKeptWhileTheTextEqualsItsFile() {
    QTemporaryDir files;
    const FolderAt folder(files.filePath(u"state"_qs));
    const QString codeFile = files.filePath(u"melody.txt"_qs);
    QVERIFY(QFile(codeFile).open(QIODevice::WriteOnly));
    struct Case {
      const char* what;
      std::function<void(Session&)> steps;
      QString keptBefore;  // the text an earlier run kept
    };
    const Case cases[] = {
        {"nothing done", [](Session&) {}, u""_qs},
        {"opened, not edited", [&](Session& s) { s.open(codeFile); }, u""_qs},
        {"edited, then saved",
         [&](Session& s) {
           s.type(u"1"_qs);
           s.save(codeFile);
         },
         u""_qs},
        {"typed and taken away again",
         [&](Session& s) {
           s.open(codeFile);
           s.type(u"1"_qs);
           QTextCursor cursor = s.text().textCursor();
           cursor.deletePreviousChar();
         },
         u""_qs},
        {"the restored text undone", [&](Session& s) { s.window->codeDocument().undo(); }, u"1　2"_qs},
    };
    for (const Case& c : cases) {
      // A kept file from an earlier run, named as one window kept it before
      // each had its own, which the case must take away.
      QVERIFY(QDir().mkpath(folder.path()));
      QFile kept(folder.path() + u"/unsaved.txt"_qs);
      QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(tonarik::KeptCodeBytes({c.keptBefore, u""_qs})) >= 0);
      kept.close();
      {
        Session session(folder);
        c.steps(session);
      }
      QVERIFY2(KeptIn(folder).isEmpty(), c.what);
    }
  }

  void keptASecondAfterTheLastEdit() {
    QTemporaryDir files;
    const FolderAt folder(files.filePath(u"state"_qs));
    Session session(folder);
    session.type(u"1　2"_qs);
    QVERIFY(KeptIn(folder).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!KeptIn(folder).isEmpty(), 3 * tonarik::UnsavedCode::DefaultDelay.count());
    QCOMPARE(KeptIn(folder), QList{tonarik::KeptCodeBytes({u"1　2"_qs, u""_qs})});
    // Saving makes the text its file's: the kept copy goes.
    session.save(files.filePath(u"melody.txt"_qs));
    QVERIFY(KeptIn(folder).isEmpty());
  }

  void keptWhileTheTypingGoesOn() {
    QTemporaryDir files;
    const FolderAt folder(files.filePath(u"state"_qs));
    QPlainTextEdit text;
    // A key every 50 ms never leaves the 200 ms after the last edit; the
    // longest wait, 400 ms, keeps it all the same.
    tonarik::UnsavedCode unsaved(text, folder, nullptr, std::chrono::milliseconds(200), std::chrono::milliseconds(400));
    QElapsedTimer typing;
    typing.start();
    while (KeptIn(folder).isEmpty() && typing.elapsed() < 3000) {
      text.insertPlainText(u"1"_qs);
      QTest::qWait(50);
    }
    QVERIFY2(!KeptIn(folder).isEmpty(), "nothing kept in 3 s of steady typing");
  }

  void aFileForEachWindow() {
    QTemporaryDir files;
    const FolderAt folder(files.filePath(u"state"_qs));
    {
      Session first(folder);
      Session second(folder);
      first.type(u"1"_qs);
      second.type(u"2"_qs);
      QTRY_COMPARE_WITH_TIMEOUT(KeptIn(folder).size(), 2, 3 * tonarik::UnsavedCode::DefaultDelay.count());
      // One window's undo takes away its own file only.
      first.window->codeDocument().undo();
      QTRY_COMPARE_WITH_TIMEOUT(KeptIn(folder), QList{tonarik::KeptCodeBytes({u"2"_qs, u""_qs})},
                                3 * tonarik::UnsavedCode::DefaultDelay.count());
      first.type(u"3"_qs);
      // A window that starts while the others run takes nothing of theirs.
      Session third(folder);
      QCOMPARE(third.text().document()->toRawText(), QString());
    }
    QCOMPARE(KeptIn(folder).size(), 2);
    // The next start brings each back in a window of its own.
    RecordingShellService shell;
    RecordingFileService service;
    const auto windows = tonarik::OpenStartWindows(shell, service, folder);
    QStringList shown;
    for (const auto& window : windows)
      shown.append(tonarik::testing::ControlNamed<QPlainTextEdit>(*window, "Text1").document()->toRawText());
    shown.sort();
    QCOMPARE(shown, (QStringList{u"2"_qs, u"3"_qs}));
  }

  void failuresAreShown() {
    QTemporaryDir files;
    // A file where the folder should be: nothing can be kept there.
    const QString blocked = files.filePath(u"state"_qs);
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    {
      const FolderAt folder(blocked);
      Session session(folder);
      session.type(u"1"_qs);
      QTRY_VERIFY_WITH_TIMEOUT(session.status().startsWith(u"保存していないコードを控えられませんでした。"_qs),
                               3 * tonarik::UnsavedCode::DefaultDelay.count());
    }
    // A kept file that cannot be read is named, and the window starts empty.
    QVERIFY(QDir().mkpath(files.filePath(u"other/unsaved.txt"_qs)));
    const FolderAt unreadable(files.filePath(u"other"_qs));
    Session session(unreadable);
    QVERIFY(session.status().startsWith(u"前回保存していなかったコードを読めませんでした"_qs));
    QCOMPARE(session.text().document()->toRawText(), QString());
  }
};

QTEST_MAIN(UnsavedCodeTest)
#include "unsaved_code_test.moc"
