#pragma once
// The system's print dialog behind a seam of our own, so that the tests
// print to a recorder instead of a printer.

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace tonarik {

class PrintService {
 public:
  virtual ~PrintService() = default;

  // Shows the print dialog modally over `parent` for a document called
  // `title`; the printer set up as the user chose, or nothing when the user
  // cancelled.
  virtual std::unique_ptr<QPrinter> askPrinter(QWidget* parent, const QString& title) = 0;
};

std::unique_ptr<PrintService> MakeSystemPrintService();

}  // namespace tonarik
