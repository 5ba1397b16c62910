// The window's code file: its name in the title with the modified mark, and
// the unsaved code kept in the state folder and brought back at the start.
#include <QDir>
#include <QFileInfo>
#include <QTextDocument>
#include <cstdio>

#include "code_document.h"
#include "main_window.h"
#include "state_folder.h"
#include "ui_form1.h"
#include "unsaved_code.h"

namespace tonarik {
namespace {

const QString RestoreStep = QStringLiteral("コードを戻す");
const QString RestoredStatus = QStringLiteral("前回保存していなかったコードを戻しました。");
const QString RestoreFailedStatus = QStringLiteral("前回保存していなかったコードを読めませんでした（%1）。%2");
const QString KeepFailedStatus = QStringLiteral("保存していないコードを控えられませんでした。%1");
// Qt puts the modified mark where [*] stands.
const QString FileTitle = QStringLiteral("%1[*] - %2");

}  // namespace

bool MainWindow::keepUnsavedCodeIn(const StateFolder& folder) {
  m_unsaved = std::make_unique<UnsavedCode>(*m_ui->Text1, folder);
  connect(m_unsaved.get(), &UnsavedCode::keepFailed, this,
          [this](const QString& reason) { m_ui->Label7->setText(KeepFailedStatus.arg(reason)); });

  const auto kept = m_unsaved->takeLeftCode();
  if (!kept) {
    m_ui->Label7->setText(RestoreFailedStatus.arg(kept.error().reason, QDir::toNativeSeparators(kept.error().path)));
    return false;
  }
  if (!*kept) return false;
  const KeptCode& code = **kept;
  // One edit, so that one undo takes it away again.
  m_document->edit(RestoreStep, [&](CodeDocument::Edit& edit) {
    edit.replaceAll(code.text);
    edit.moveCursorToEnd();
  });
  m_unsaved->markRestored(code.fileName);
  if (!code.fileName.isEmpty()) {
    m_saveFileName = code.fileName;
    m_codeFileName = code.fileName;
    showCodeFileInTitle();
  }
  m_ui->Label7->setText(RestoredStatus);
  return true;
}

std::vector<std::unique_ptr<MainWindow>> OpenStartWindows(ShellService& shell, FileService& files,
                                                          const StateFolder& folder) {
  std::vector<std::unique_ptr<MainWindow>> windows;
  bool restored = false;
  do {
    windows.push_back(std::make_unique<MainWindow>(shell, files));
    restored = windows.back()->keepUnsavedCodeIn(folder);
    windows.back()->show();
  } while (restored && UnsavedCode::anyLeftCode(folder));
  return windows;
}

void MainWindow::keepUnsavedCodeNow() {
  if (!m_unsaved) return;
  // The window is going: standard error is the only place left to say it.
  if (auto failure = m_unsaved->keep())
    std::fprintf(stderr, "tonarik: %s\n", qPrintable(KeepFailedStatus.arg(*failure)));
}

void MainWindow::codeFileSavedOrOpened(const QString& path) {
  m_codeFileName = path;
  m_ui->Text1->document()->setModified(false);
  if (m_unsaved) m_unsaved->markSaved(path);
  showCodeFileInTitle();
}

void MainWindow::showCodeFileInTitle() {
  // Before any save or open the title has no place for the mark.
  if (m_codeFileName.isEmpty()) {
    setWindowTitle(m_programTitle);
    return;
  }
  setWindowTitle(FileTitle.arg(QFileInfo(m_codeFileName).fileName(), m_programTitle));
  setWindowModified(m_ui->Text1->document()->isModified());
}

}  // namespace tonarik
