// ファイル > 印刷 and PDFに書き出す: the printed sheet of the code (着メロ譜),
// on the printer the print dialog chose or as a PDF file.
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>

#include "background_task.h"
#include "code_document.h"
#include "code_reader.h"
#include "dialog_start_folder.h"
#include "file_service.h"
#include "main_window.h"
#include "press_sheet.h"
#include "print_service.h"
#include "sheet_pages.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

const QString PrintTitle = QStringLiteral("印刷");
const QString PrintingLabel = QStringLiteral("印刷しています…");
const QString PrintCancelledStatus = QStringLiteral("印刷をキャンセルしました。");
const QString PdfWrittenStatus = QStringLiteral("%1 に書き出しました。");
const QString PdfCancelledStatus = QStringLiteral("PDFの書き出しをキャンセルしました。");
const QString PrintFailedMessage = QStringLiteral("印刷できませんでした。");
const QString NothingToPrint = QStringLiteral("印刷する音符がありません。");
const QString PdfTitle = QStringLiteral("PDFに書き出す");
const QString PdfFilter = QStringLiteral("PDF (*.pdf)");
const QString PdfExtension = QStringLiteral(".pdf");
const QString WritingPdfLabel = QStringLiteral("PDFを作っています…");
const QString PdfFailedMessage = QStringLiteral("PDFを書き出せませんでした。\n%1\n%2");
const QString PdfNotMade = QStringLiteral("PDFを作れませんでした。");
const QString NothingToWrite = QStringLiteral("書き出す音符がありません。");

SheetDocument SheetOf(const CodeReading& reading, const QString& fileName, int tempoBpm) {
  SheetDocument document;
  for (const CodeEntry& entry : reading.entries) document.notes.push_back(entry.note);
  document.title = SheetTitleFromFileName(fileName.toStdU16String());
  document.tempoBpm = tempoBpm;
  return document;
}

double PageShare(int done, int pages) { return static_cast<double>(done) / static_cast<double>(pages); }

}  // namespace

void MainWindow::printSheet() {
  const SheetDocument document = SheetOf(m_document->reading(), m_saveFileName, playbackTempoBpm());
  if (document.notes.empty()) {
    m_ui->Label7->setText(NothingToPrint);
    return;
  }
  if (!m_printService) {
    m_systemPrintService = MakeSystemPrintService();
    m_printService = m_systemPrintService.get();
  }
  const std::unique_ptr<QPrinter> printer = m_printService->askPrinter(this, QString::fromStdU16String(document.title));
  if (!printer) return;
  SheetOutcome outcome = SheetOutcome::Failed;
  RunWithProgress(this, PrintTitle, PrintingLabel, [&](const ProgressReport& report) {
    // Cancelled while the pages are still open, so that the printer drops
    // them instead of printing the part done.
    outcome = PaintSheet(*printer, document, [&](int done, int pages) {
      if (report(PageShare(done, pages))) return true;
      printer->abort();
      return false;
    });
  });
  if (outcome == SheetOutcome::Cancelled) m_ui->Label7->setText(PrintCancelledStatus);
  if (outcome == SheetOutcome::Failed) QMessageBox::warning(this, PrintTitle, PrintFailedMessage);
}

void MainWindow::exportSheetPdf() {
  const SheetDocument document = SheetOf(m_document->reading(), m_saveFileName, playbackTempoBpm());
  if (document.notes.empty()) {
    m_ui->Label7->setText(NothingToWrite);
    return;
  }
  // The first proposal is the code file's name with the PDF's extension.
  const QString proposed = m_pdfFileName.isEmpty() ? QFileInfo(m_saveFileName).path() + QLatin1Char('/') +
                                                         QFileInfo(m_saveFileName).completeBaseName() + PdfExtension
                                                   : m_pdfFileName;
  auto path = m_files.askSaveFileName(this, PdfTitle, PdfFilter, DialogStartPath(QDir::cleanPath(proposed)));
  if (!path) return;
  if (QFileInfo(*path).suffix().isEmpty()) *path += PdfExtension;
  m_pdfFileName = *path;

  Expected<QByteArray, SheetOutcome> pdf = Unexpected(SheetOutcome::Failed);
  RunWithProgress(this, PdfTitle, WritingPdfLabel, [&](const ProgressReport& report) {
    pdf = SheetPdf(document, [&](int done, int pages) { return report(PageShare(done, pages)); });
  });
  if (!pdf && pdf.error() == SheetOutcome::Cancelled) m_ui->Label7->setText(PdfCancelledStatus);
  if (!pdf) {
    if (pdf.error() == SheetOutcome::Failed)
      QMessageBox::warning(this, PdfTitle, PdfFailedMessage.arg(QDir::toNativeSeparators(*path), PdfNotMade));
    return;
  }
  if (const auto written = m_files.writeFile(*path, *pdf); !written) {
    QMessageBox::warning(this, PdfTitle, PdfFailedMessage.arg(QDir::toNativeSeparators(*path), written.error()));
    return;
  }
  m_ui->Label7->setText(PdfWrittenStatus.arg(QDir::toNativeSeparators(*path)));
}

}  // namespace tonarik
