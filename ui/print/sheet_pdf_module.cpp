// The printed sheet as a PDF for the command-line tool: loaded at run time,
// only when a PDF is asked for (see sheet_pdf_module.h).
#include <QGuiApplication>
#include <QtGlobal>
#include <exception>
#include <memory>

#include "atomic_file_writer.h"
#include "sheet_pages.h"
#include "sheet_pdf_module.h"

namespace {

constexpr char PdfFailure[] = "PDFを作れませんでした";

// Qt's fonts need an application object; the tool has none, so one lives
// while the PDF is drawn, on the offscreen platform, which needs no display.
std::unique_ptr<QGuiApplication> ApplicationIfNone() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 3;
  static char program[] = "tonarik-convert";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {program, platformOption, platform, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

// The tool prints nothing on success: Qt's own remarks on the set-up (no
// runtime folder and the like) are no business of its user.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" Q_DECL_EXPORT tonarik::Expected<tonarik::Done, std::string> tonarikWriteSheetPdf(
    const tonarik::SheetDocument& document, const std::filesystem::path& path) noexcept {
  const QtMessageHandler previous = qInstallMessageHandler(DropQtMessage);
  tonarik::Expected<tonarik::Done, std::string> written = tonarik::Unexpected(std::string(PdfFailure));
  // No exception leaves the module: the tool links a C++ runtime of its
  // own, which could not catch one thrown by the module's (cli/CMakeLists.txt).
  try {
    const auto application = ApplicationIfNone();
    if (const auto pdf = tonarik::SheetPdf(document))
      written =
          tonarik::ReplaceWholeFile(path, std::string_view(pdf->constData(), static_cast<std::size_t>(pdf->size())));
  } catch (const std::exception&) {
    written = tonarik::Unexpected(std::string(PdfFailure));
  }
  qInstallMessageHandler(previous);
  return written;
}

// The entry point's type is the one the tool calls through.
static_assert(std::is_same_v<decltype(&tonarikWriteSheetPdf), tonarik::WriteSheetPdfFunction>);
