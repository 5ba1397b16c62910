// The file menu: a new code, open a code file, save the code text (to a
// file chosen, or over the one it came from), exit.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "background_task.h"
#include "code_document.h"
#include "code_file.h"
#include "code_reader.h"
#include "dialog_start_folder.h"
#include "file_service.h"
#include "input_formats.h"
#include "left_old_content.h"
#include "main_window.h"
#include "qt_text.h"
#include "status_line.h"
#include "system_error_text.h"
#include "ui_form1.h"
#include "unsaved_code.h"

namespace tonarik {
namespace {

const QString SaveDialogTitle = QStringLiteral("ファイルの保存");
const QString SaveDialogFilter = QStringLiteral("Text File(*.txt)");
const QString OpenDialogTitle = QStringLiteral("ファイルを開く");
const QString OpeningLabel = QStringLiteral("%1 を開いています…");
const QString OpenCancelledStatus = QStringLiteral("開くのをキャンセルしました。");
const QString RestoredNotSavedStatus = QStringLiteral("%1 を元の内容に戻しました。保存はしていません。");
// The undo step of an open.
const QString OpenStep = QStringLiteral("開く");
const QString NewStep = QStringLiteral("新規");
const QString ScoreQuestion = QStringLiteral("このファイルは楽譜のようです。読み込みますか？");
const QString DefaultSaveFileName = QStringLiteral("tonarik.txt");
const QString NewCodeStatus = QStringLiteral("新しいコードを始めました（元に戻すで前のコードに戻せます）。");
const QStringList OpenDialogFilters = {QStringLiteral("Text File(*.txt)"), QStringLiteral("すべてのファイル(*)")};

// What an open needs of the file's reading before the text goes in: the
// number of entries and the problems. The entries themselves are the
// document's own reading; holding them here too would double the peak of
// a long text.
struct CodeSummary {
  std::size_t entryCount = 0;
  std::vector<CodeProblem> problems;
};

CodeSummary ReadCodeSummary(std::u16string_view text, CancelCheck cancel) {
  CodeSummary summary;
  CodeNotesReader reader([&](std::span<const CodeNote> notes) { summary.entryCount += notes.size(); }, cancel);
  reader.read(text);
  summary.problems = reader.finish();
  return summary;
}

// The status line after opening: the number of entries, or the first
// problem by its place, and the bytes that could not be read.
QString OpenedStatus(const CodeSummary& reading, std::size_t invalidSequences) {
  QString status;
  if (reading.problems.empty()) {
    status = QStringLiteral("%1 個の音符を読み込みました。").arg(reading.entryCount);
  } else {
    const CodeProblem& first = reading.problems.front();
    status = ProblemText(first);
    if (reading.problems.size() > 1) status += QStringLiteral("（ほか %1 件）").arg(reading.problems.size() - 1);
  }
  if (invalidSequences > 0)
    status += QStringLiteral(" 読めないバイト列 %1 か所を � にしました。").arg(invalidSequences);
  return status;
}

}  // namespace

void MainWindow::newCode() {
  // One edit, so that one undo brings the old text back.
  m_document->edit(NewStep, [](CodeDocument::Edit& edit) {
    edit.replaceAll(QString());
    edit.moveCursorToEnd();
  });
  m_saveFileName = DefaultSaveFileName;
  m_codeFileName.clear();
  m_document->textDocument().setModified(false);
  // The empty text is what there is to keep now: no file, nothing unsaved.
  if (m_unsaved) m_unsaved->markSaved(QString());
  showCodeFileInTitle();
  m_ui->Label7->setText(NewCodeStatus);
}

void MainWindow::openCodeFile() {
  const auto chosen =
      m_files.askOpenFileName(this, OpenDialogTitle, OpenDialogFilters, DialogStartFolder(m_saveFileName));
  if (!chosen) return;
  openCodeFileAt(chosen->path);
}

void MainWindow::openCodeFileAt(const QString& path) {
  if (OfferLeftOldContent(this, OpenDialogTitle, path) == AfterLeftOldContent::Stop) return;
  // Reading, decoding and reading the code off the GUI thread: a large file
  // takes a while, and the dialog offers キャンセル.
  FileContent content;
  std::optional<QString> failure;
  // A file that is no code is read as what it is, or refused as it is.
  Expected<InputFormat, std::u16string> format = CodeInput;
  DecodedText decoded;
  CodeSummary reading;
  const bool finished = RunWithProgress(
      this, OpenDialogTitle, OpeningLabel.arg(QFileInfo(path).fileName()),
      [&](const ProgressReport&, CancelCheck cancel) {
        // A recording is decoded from its file if it is read in: its start tells what it is.
        content = FormatOfFileName(MelodyFormats, path.toStdString()) == MelodyFormat::Recording
                      ? m_files.readFileStart(path, static_cast<qint64>(ContentSampleBytes))
                      : m_files.readFile(path, static_cast<qint64>(MaxCodeFileBytes));
        failure = content.failure;
        if (failure) return;
        const std::string_view bytes(content.bytes.constData(), static_cast<std::size_t>(content.bytes.size()));
        format = InputFormatOf(path.toStdString(), bytes);
        if (!format) failure = QtText(format.error());
        if (!format || !format->isCode()) return;
        try {
          if (auto text = CodeFileText(bytes))
            decoded = std::move(*text);
          else
            failure = QString::fromLocal8Bit(text.error());
          // Only a file that is no code goes on as its bytes.
          content.bytes = QByteArray();
          if (!failure) reading = ReadCodeSummary(decoded.text, cancel);
        } catch (const std::exception& error) {
          failure = QString::fromStdString(ExceptionText(error));
        }
      });
  if (!finished) {
    m_ui->Label7->setText(OpenCancelledStatus);
    return;
  }
  // The text stays as it was, so nothing is lost by a wrong choice.
  if (failure) {
    QMessageBox::warning(
        this, OpenDialogTitle,
        QStringLiteral("ファイルを開けませんでした。\n%1\n%2").arg(QDir::toNativeSeparators(path), *failure));
    return;
  }
  // A melody file would fill the box with noise; it may be meant for 読み込み.
  if (!format->isCode()) {
    if (QMessageBox::question(this, OpenDialogTitle, ScoreQuestion, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) == QMessageBox::Yes)
      importMelodyFile(ChosenFile{path, -1}, content.bytes);
    return;
  }

  // The decoded text goes as soon as the text box has its own copy.
  QString code = QString::fromStdU16String(std::exchange(decoded.text, {}));
  // One edit, so that one undo brings the old text back. The first problem
  // is selected where it stands; otherwise the cursor waits at the end,
  // where the next note goes.
  m_document->edit(OpenStep, [&](CodeDocument::Edit& edit) {
    edit.replaceAll(std::exchange(code, {}));
    if (!reading.problems.empty())
      edit.selectCode(reading.problems.front().range.first, reading.problems.front().range.last + 1);
    else
      edit.moveCursorToEnd();
  });
  m_saveFileName = path;
  codeFileSavedOrOpened(path);
  rememberRecentFile(path);
  m_status->show(OpenedStatus(reading, decoded.invalidSequences), ProblemListTitle(),
                 ProblemListText(reading.problems));
}

void MainWindow::saveCodeFile() {
  const auto chosen = m_files.askSaveFileName(this, SaveDialogTitle, SaveDialogFilter, DialogStartPath(m_saveFileName));
  if (!chosen) return;
  // Remembered even when the write fails, so the next try proposes it again.
  m_saveFileName = *chosen;
  writeCodeFile();
}

void MainWindow::saveCodeFileAgain() {
  // With no file yet there is nothing to write over: ask as 保存 does.
  if (m_codeFileName.isEmpty()) return saveCodeFile();
  m_saveFileName = m_codeFileName;
  writeCodeFile();
}

void MainWindow::writeCodeFile() {
  // The old content put back is what the user wanted kept: the save would
  // overwrite it at once.
  switch (OfferLeftOldContent(this, SaveDialogTitle, m_saveFileName)) {
    case AfterLeftOldContent::GoOn:
      break;
    case AfterLeftOldContent::Restored:
      m_ui->Label7->setText(RestoredNotSavedStatus.arg(QDir::toNativeSeparators(m_saveFileName)));
      return;
    case AfterLeftOldContent::Stop:
      return;
  }
  // The document's own characters less its soft joins (code_paragraphs.h):
  // toPlainText() would turn a typed no-break space into a plain one. Its
  // line breaks (U+2029 between lines, U+2028 for Shift+Enter) are written
  // as CR LF.
  const QString codeText = m_document->codeText();
  std::optional<QString> failure;
  try {
    const QStringView view(codeText);
    const auto bytes = CodeFileBytes(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
    if (!bytes)
      failure = QString::fromLocal8Bit(bytes.error());
    else if (const auto allowed = CodeFileSizeAllowed(bytes->size()); !allowed)
      failure = QString::fromStdString(allowed.error());
    else if (const auto written =
                 m_files.writeFile(m_saveFileName, QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
             !written)
      failure = written.error();
  } catch (const std::exception& error) {
    failure = QString::fromStdString(ExceptionText(error));
  }
  // The code text stays in Text1 either way, so the user can try again.
  if (failure) {
    QMessageBox::warning(this, SaveDialogTitle,
                         QStringLiteral("ファイルを保存できませんでした。\n%1\n%2")
                             .arg(QDir::toNativeSeparators(m_saveFileName), *failure));
  } else {
    codeFileSavedOrOpened(m_saveFileName);
    rememberRecentFile(m_saveFileName);
    m_ui->Label7->setText(QStringLiteral("%1 に保存しました。").arg(QDir::toNativeSeparators(m_saveFileName)));
  }
}

void MainWindow::quit() {
  // Leaves the event loop without sending any window a close event, so
  // nothing can ask a question or save on the way out.
  QCoreApplication::exit(0);
}

}  // namespace tonarik
