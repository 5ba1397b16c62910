#pragma once
// The pages of the printed sheet (着メロ譜), drawn with QPainter on any paged
// device: the printer the print dialog chose, or a PDF writer. The window's
// print and PDF and the tool's PDF all come from here, so they are the same
// pages. Qt Gui only, no widgets: the tool's PDF module links it too.

#include <QByteArray>
#include <functional>

#include "expected.h"
#include "press_sheet.h"

class QPagedPaintDevice;

namespace tonarik {

// Told after each page is drawn; false stops the drawing there.
using SheetProgress = std::function<bool(int pagesDone, int pages)>;

enum class SheetOutcome { Done, Cancelled, Failed };

// The number of pages `document` takes on `device` (at least one: a code
// without entries still prints its heading).
int SheetPageCount(QPagedPaintDevice& device, const SheetDocument& document);

// Draws every page of `document` on `device`, whose page size and margins
// are already set: on each page the title, the tempo and the totals, the
// table's heading, as many rows as fit, and the page number.
SheetOutcome PaintSheet(QPagedPaintDevice& device, const SheetDocument& document, const SheetProgress& progress = {});

// The sheet as a PDF on A4 with 15 mm margins, its fonts embedded.
Expected<QByteArray, SheetOutcome> SheetPdf(const SheetDocument& document, const SheetProgress& progress = {});

}  // namespace tonarik
