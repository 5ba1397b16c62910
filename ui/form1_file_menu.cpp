// The file menu: save the code text, exit.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStringView>
#include <exception>
#include <string>

#include "dialog_start_folder.h"
#include "form1.h"
#include "file_service.h"
#include "shift_jis.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

const QString SaveDialogTitle = QStringLiteral("ファイルの保存");
const QString SaveDialogFilter = QStringLiteral("Text File(*.txt)");

}  // namespace

void Form1::on_Sve_triggered() {
  const auto chosen = m_files.askSaveFileName(this, SaveDialogTitle, SaveDialogFilter,
                                              dialogStartPath(m_saveFileName));
  if (!chosen) return;
  // Remembered even when the write fails, so the next try proposes it again.
  m_saveFileName = *chosen;

  // The document's own characters: toPlainText() would turn a typed no-break
  // space into a plain one. Its line breaks (U+2029 between lines, U+2028
  // for Shift+Enter) are written as CR LF.
  const QString codeText = ui->Text1->document()->toRawText();
  std::optional<QString> failure;
  try {
    const QStringView view(codeText);
    const std::string bytes = codeFileBytes(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
    failure = m_files.writeFile(m_saveFileName, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  } catch (const std::exception& error) {
    failure = QString::fromLocal8Bit(error.what());
  }
  // The code text stays in Text1 either way, so the user can try again.
  if (failure) {
    QMessageBox::warning(this, SaveDialogTitle,
                         QStringLiteral("ファイルを保存できませんでした。\n%1\n%2")
                             .arg(QDir::toNativeSeparators(m_saveFileName), *failure));
  }
}

void Form1::on_Bye_triggered() {
  // Leaves the event loop without sending any window a close event, so
  // nothing can ask a question or save on the way out.
  QCoreApplication::exit(0);
}

}  // namespace tonarik
