// The help menu: the help contents and the About window.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "about_window.h"
#include "help_file_lookup.h"
#include "main_window.h"
#include "shell_service.h"

namespace tonarik {

// The working folder's help file by its bare name, which the shell looks up
// in the working folder; otherwise the one beside the program. A help file
// found nowhere is said, not passed over.
void MainWindow::openHelpContents() {
  const HelpFileSearch search = FindHelpFile(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                                             [](const QString& path) { return QFileInfo(path).isFile(); });
  if (!search.directory) {
    QMessageBox::warning(this, windowTitle(), HelpFileNotFoundMessage(search.searchedFolders));
    return;
  }
  m_shell.shellExecute(QStringLiteral("open"), HelpFileName, *search.directory, ShellService::SwShow);
}

// Built afresh for every showing, so that it opens in the state vri.ui
// describes, with nothing (the address's hover colour) kept from before.
void MainWindow::showAbout() {
  AboutWindow about(m_shell);
  about.showModally();
}

}  // namespace tonarik
