// The print dialog of Qt Print Support, which is the system's own dialog on
// Windows and the CUPS one on Linux.
#include <QPrintDialog>
#include <QPrinter>

#include "print_service.h"

namespace tonarik {
namespace {

class SystemPrintService final : public PrintService {
 public:
  std::unique_ptr<QPrinter> askPrinter(QWidget* parent, const QString& title) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(printer.get(), parent);
    // The sheet prints whole: its page count depends on the paper chosen.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
  }
};

}  // namespace

std::unique_ptr<PrintService> MakeSystemPrintService() { return std::make_unique<SystemPrintService>(); }

}  // namespace tonarik
