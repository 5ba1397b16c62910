// The help menu's two commands, driven through the menu actions of the main
// window, and the way the desktop shell turns what they ask for into a URL.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "about_window.h"
#include "help_file_lookup.h"
#include "main_window.h"
#include "recording_services.h"
#include "shell_service.h"

using namespace tonarik;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;

namespace {

// Records, with each call, the working directory of that moment and the URL
// the desktop form would hand on.
class WorkingDirectoryShell final : public ShellService {
 public:
  void shellExecute(const QString& verb, const QString& file, const QString& directory, int showCommand) override {
    recorder.shellExecute(verb, file, directory, showCommand);
    workingDirectories.append(QDir::currentPath());
    targets.append(ResolveShellTarget(file, directory));
  }
  RecordingShellService recorder;
  QStringList workingDirectories;
  QList<QUrl> targets;
};

const QColor Resting(0xC0, 0xC0, 0xFF);
const QColor Hover(0xFF, 0x00, 0x00);

}  // namespace

class HelpMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void contentsAsksForHelpFileOfWorkingDirectory();
  void contentsFallsBackToTheProgramsFolder();
  void helpFileSearch_data();
  void helpFileSearch();
  void shellTarget_data();
  void shellTarget();
  void aboutIsModalForTheWholeProgram();
  void aboutReturnsOnlyWhenClosed();
  void aboutStartsAfreshAtEveryShowing();
  void aboutIgnoresKeys();

 private:
  // Triggers Veri and, once the About window is up, runs `whileShown` on it.
  // A window still open afterwards is closed so that a fault cannot hang the
  // run.
  struct AboutRun {
    bool wasModal = false;   // it was the program's modal window
    bool stillOpen = false;  // it was open when `whileShown` had run
  };
  AboutRun showAbout(const std::function<void(AboutWindow&)>& whileShown);
  QAction* action(const char* name) const { return m_form->findChild<QAction*>(name); }

  QString m_startDirectory;
  WorkingDirectoryShell m_shell;
  RecordingFileService m_files;
  std::unique_ptr<MainWindow> m_form;
};

void HelpMenuTest::init() {
  m_startDirectory = QDir::currentPath();
  m_shell.recorder.calls.clear();
  m_shell.workingDirectories.clear();
  m_shell.targets.clear();
  m_form = std::make_unique<MainWindow>(m_shell, m_files);
  m_form->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
  QVERIFY(action("HlpInd"));
  QVERIFY(action("Veri"));
}

void HelpMenuTest::cleanup() {
  m_form.reset();
  QDir::setCurrent(m_startDirectory);
}

HelpMenuTest::AboutRun HelpMenuTest::showAbout(const std::function<void(AboutWindow&)>& whileShown) {
  AboutRun run;
  QTimer::singleShot(0, this, [&] {
    auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
    run.wasModal = about != nullptr;
    if (!about) {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<AboutWindow*>(window); shown && shown->isVisible()) about = shown;
    }
    if (!about) return;
    if (QTest::qWaitForWindowExposed(about)) whileShown(*about);
    run.stillOpen = about->isVisible();
    about->close();
  });
  action("Veri")->trigger();
  return run;
}

void HelpMenuTest::contentsAsksForHelpFileOfWorkingDirectory() {
  QTemporaryDir first;
  QTemporaryDir second;
  for (const QTemporaryDir* folder : {&first, &second}) {
    QFile help(folder->filePath(u"help.chm"_qs));
    QVERIFY(help.open(QIODevice::WriteOnly));
  }
  QVERIFY(QDir::setCurrent(first.path()));
  action("HlpInd")->trigger();
  QVERIFY(QDir::setCurrent(second.path()));
  action("HlpInd")->trigger();

  QCOMPARE(m_shell.recorder.calls.size(), 2);
  for (const auto& call : m_shell.recorder.calls) {
    QCOMPARE(call.verb, QStringLiteral("open"));
    QCOMPARE(call.file, QStringLiteral("help.chm"));
    QCOMPARE(call.directory, QString());
    QCOMPARE(call.showCommand, 5);
  }
  const QString firstDir = QDir(first.path()).canonicalPath();
  const QString secondDir = QDir(second.path()).canonicalPath();
  QCOMPARE(m_shell.targets.at(0), QUrl::fromLocalFile(firstDir + "/help.chm"));
  QCOMPARE(m_shell.targets.at(1), QUrl::fromLocalFile(secondDir + "/help.chm"));
}

// The build puts help.chm beside the program, as the install does.
void HelpMenuTest::contentsFallsBackToTheProgramsFolder() {
  QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + u"/help.chm"_qs));
  QTemporaryDir empty;
  QVERIFY(QDir::setCurrent(empty.path()));
  action("HlpInd")->trigger();
  QCOMPARE(m_shell.recorder.calls.size(), 1);
  QCOMPARE(m_shell.recorder.calls[0].file, u"help.chm"_qs);
  QCOMPARE(m_shell.recorder.calls[0].directory, QCoreApplication::applicationDirPath());
}

void HelpMenuTest::helpFileSearch_data() {
  QTest::addColumn<QStringList>("existing");
  QTest::addColumn<QString>("directory");  // "-" for found nowhere
  QTest::addColumn<QStringList>("searched");
  const QString cwd = u"/home/u/作業"_qs, bin = u"/opt/t/bin"_qs, share = u"/opt/t/share/tonarik"_qs;
  const QStringList all = {cwd, bin, share};
  QTest::newRow("working folder, before all")
      << QStringList{cwd + "/help.chm", bin + "/help.chm"} << "" << QStringList{cwd};
  QTest::newRow("program folder") << QStringList{bin + "/help.chm", share + "/help.chm"} << bin
                                  << QStringList{cwd, bin};
  QTest::newRow("installed share folder") << QStringList{share + "/help.chm"} << share << all;
  QTest::newRow("nowhere") << QStringList{} << "-" << all;
}

void HelpMenuTest::helpFileSearch() {
  QFETCH(QStringList, existing);
  QFETCH(QString, directory);
  QFETCH(QStringList, searched);
  const HelpFileSearch search =
      FindHelpFile(u"/home/u/作業/"_qs, u"/opt/t/bin"_qs, [&](const QString& path) { return existing.contains(path); });
  QCOMPARE(search.searchedFolders, searched);
  if (directory == u"-"_qs) {
    QVERIFY(!search.directory);
    const QString message = HelpFileNotFoundMessage(search.searchedFolders);
    QVERIFY2(message.startsWith(u"ヘルプ ファイル help.chm が見つかりませんでした。"_qs), qPrintable(message));
    for (const QString& folder : searched)
      QVERIFY2(message.contains(QDir::toNativeSeparators(folder)), qPrintable(message));
  } else {
    QCOMPARE(search.directory, std::optional<QString>(directory));
  }
}

void HelpMenuTest::shellTarget_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("directory");
  QTest::addColumn<QString>("expected");  // "CWD/" stands for the working directory
  QTest::newRow("bare name") << "help.chm"
                             << ""
                             << "file:CWD/help.chm";
  QTest::newRow("given folder") << "help.chm"
                                << "/opt/tonarik"
                                << "file:/opt/tonarik/help.chm";
  QTest::newRow("relative folder") << "help.chm"
                                   << "doc"
                                   << "file:CWD/doc/help.chm";
  QTest::newRow("absolute file") << "/usr/share/help.chm"
                                 << ""
                                 << "file:/usr/share/help.chm";
  QTest::newRow("dot dot") << "sub/../help.chm"
                           << ""
                           << "file:CWD/help.chm";
  QTest::newRow("web address") << "https://tonarik.example.org/a?b=c"
                               << ""
                               << "https://tonarik.example.org/a?b=c";
  QTest::newRow("plain http, any case") << "HTTP://example.org/"
                                        << ""
                                        << "http://example.org/";
  QTest::newRow("mail") << "mailto:someone@example.org"
                        << ""
                        << "mailto:someone@example.org";
  // Whatever else it holds, a text names a file: no other handler is reached.
  QTest::newRow("other scheme") << "javascript:alert(1)"
                                << ""
                                << "file:CWD/javascript:alert(1)";
  QTest::newRow("file scheme") << "file:///etc/passwd"
                               << ""
                               << "file:CWD/file:/etc/passwd";
  QTest::newRow("option-like") << "--help"
                               << ""
                               << "file:CWD/--help";
  QTest::newRow("blanks and Japanese") << "ヘルプ ファイル.chm"
                                       << ""
                                       << "file:CWD/ヘルプ ファイル.chm";
  QTest::newRow("empty") << ""
                         << ""
                         << "";
}

void HelpMenuTest::shellTarget() {
  QFETCH(QString, file);
  QFETCH(QString, directory);
  QFETCH(QString, expected);
  QTemporaryDir cwd;
  QVERIFY(QDir::setCurrent(cwd.path()));
  const QString cwdPath = QDir::currentPath();

  const QUrl target = ResolveShellTarget(file, directory);
  if (expected.isEmpty()) {
    QVERIFY(target.isEmpty());
  } else if (expected.startsWith("file:")) {
    QString path = expected.mid(5);
    path.replace("CWD", cwdPath);
    QCOMPARE(target, QUrl::fromLocalFile(path));
    QVERIFY(target.isLocalFile());
  } else {
    QCOMPARE(target, QUrl(expected));
  }
}

void HelpMenuTest::aboutIsModalForTheWholeProgram() {
  // A click on the help menu's title opens the menu, but not while the About
  // window is up.
  QMenuBar* menuBar = m_form->menuBar();
  QAction* helpMenu = m_form->findChild<QMenu*>("Hh")->menuAction();
  const QPoint onHelpMenu = menuBar->mapTo(m_form.get(), menuBar->actionGeometry(helpMenu).center());
  const auto clickHelpMenu = [&] {
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, onHelpMenu, 1000);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup) popup->close();
    return popup != nullptr;
  };
  QVERIFY(clickHelpMenu());

  Qt::WindowModality modality = Qt::NonModal;
  Qt::WindowFlags flags;
  QSize size;
  bool menuOpened = true;
  const AboutRun run = showAbout([&](AboutWindow& about) {
    modality = about.windowModality();
    flags = about.windowFlags();
    size = about.size();
    menuOpened = clickHelpMenu();
  });
  QVERIFY(run.wasModal);
  QCOMPARE(modality, Qt::ApplicationModal);
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
  QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
  QCOMPARE(size, QSize(312, 137));
  QVERIFY(!menuOpened);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void HelpMenuTest::aboutReturnsOnlyWhenClosed() {
  bool openAfterIgnoredClicks = false;
  const AboutRun run = showAbout([&](AboutWindow& about) {
    QWindow* window = about.windowHandle();
    for (QPoint onLabel : {QPoint(60, 30), QPoint(182, 70), QPoint(200, 84)})
      QTest::mouseClick(window, Qt::LeftButton, {}, onLabel, 1000);
    openAfterIgnoredClicks = about.isVisible();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(250, 64), 1000);  // Line2
  });
  QVERIFY(run.wasModal);
  QVERIFY(openAfterIgnoredClicks);
  QVERIFY(!run.stillOpen);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(m_shell.recorder.calls.isEmpty());
}

void HelpMenuTest::aboutStartsAfreshAtEveryShowing() {
  QColor beforeClose;
  const AboutRun first = showAbout([&](AboutWindow& about) {
    QTest::mouseMove(about.windowHandle(), QPoint(100, 120));
    QTest::mouseClick(about.windowHandle(), Qt::LeftButton, {}, QPoint(100, 120));
    // Straight from the address to a click off every label, with no move in
    // between: the address is still red when the window closes.
    beforeClose = about.findChild<QLabel*>("Label3")->palette().color(QPalette::WindowText);
    QTest::mouseClick(about.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3), 1000);
  });
  QVERIFY(first.wasModal);
  QVERIFY(!first.stillOpen);
  QCOMPARE(beforeClose, Hover);
  QCOMPARE(m_shell.recorder.calls.size(), 1);

  QColor atSecondShowing;
  const AboutRun second = showAbout([&](AboutWindow& about) {
    atSecondShowing = about.findChild<QLabel*>("Label3")->palette().color(QPalette::WindowText);
  });
  QVERIFY(second.wasModal);
  QCOMPARE(atSecondShowing, Resting);
}

void HelpMenuTest::aboutIgnoresKeys() {
  const AboutRun run = showAbout([&](AboutWindow& about) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space})
      QTest::keyClick(about.windowHandle(), key);
  });
  QVERIFY(run.wasModal);
  QVERIFY(run.stillOpen);
}

QTEST_MAIN(HelpMenuTest)
#include "help_menu_test.moc"
