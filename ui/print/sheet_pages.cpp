// The printed sheet's pages drawn with QPainter: the layout that fits the
// table to the page, and the pages one by one.
#include "sheet_pages.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "qt_text.h"

namespace tonarik {
namespace {

// Sizes in points (1/72 inch), turned into the device's pixels once.
constexpr double TitlePoints = 14;
constexpr double TextPoints = 9;
constexpr double TablePoints = 9;
// Below this the table's text is shortened with "…" instead of shrinking.
constexpr double SmallestTablePoints = 6;
constexpr double CellPaddingPoints = 5;
constexpr double RowSpacing = 1.4;  // row height in lines of the table font
constexpr double GapPoints = 6;
constexpr double RulePoints = 0.5;
constexpr int ColumnCount = static_cast<int>(SheetColumns.size());
const QColor HeadingShade(0xE8, 0xE8, 0xE8);
const QColor RuleColour(0xA0, 0xA0, 0xA0);

// The IPA fonts where Debian has them, the system's Japanese gothic on
// Windows; a PDF embeds whichever is found.
QFont SheetFont(double points) {
  QFont font(QStringList{QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("MS Gothic"),
                         QStringLiteral("Noto Sans CJK JP")});
  font.setPointSizeF(points);
  return font;
}

std::array<QString, ColumnCount> CellsOf(const SheetRow& row) {
  return {QString::number(row.number), QtText(row.pitch), QtText(row.registerName), QtText(row.semitone),
          QtText(row.length),          QtText(row.code),  QtText(row.presses),      QString::number(row.runningTotal)};
}

// The numbers stand right, as figures in a table do.
bool AlignedRight(int column) { return column == 0 || column == ColumnCount - 1; }

// Where everything goes on a page of this device, for this document.
struct Layout {
  double pixelsPerPoint = 1;
  QFont titleFont, textFont, tableFont;
  QRectF page;  // the paintable area, in device pixels
  double titleHeight = 0, textHeight = 0, rowHeight = 0, padding = 0, gap = 0;
  std::array<double, ColumnCount> columnWidths{};
  QPen textPen{Qt::black};
  QPen rulePen{RuleColour};
  bool elide = false;
  int rowsPerPage = 1;
  int pages = 1;

  double tableTop() const { return titleHeight + textHeight + gap; }
  double footerTop() const { return page.height() - textHeight; }
};

std::array<double, ColumnCount> NaturalWidths(const QFontMetricsF& metrics, const std::vector<SheetRow>& rows,
                                              double padding) {
  std::array<double, ColumnCount> widths{};
  for (int c = 0; c < ColumnCount; ++c) widths[c] = metrics.horizontalAdvance(QtText(std::u16string(SheetColumns[c])));
  for (const SheetRow& row : rows) {
    const auto cells = CellsOf(row);
    for (int c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], metrics.horizontalAdvance(cells[c]));
  }
  for (double& width : widths) width += 2 * padding;
  return widths;
}

Layout LayoutFor(QPagedPaintDevice& device, const std::vector<SheetRow>& rows) {
  Layout layout;
  layout.pixelsPerPoint = device.logicalDpiY() / 72.0;
  layout.page = QRectF(0, 0, device.width(), device.height());
  layout.titleFont = SheetFont(TitlePoints);
  layout.textFont = SheetFont(TextPoints);
  layout.tableFont = SheetFont(TablePoints);
  layout.rulePen.setWidthF(RulePoints * layout.pixelsPerPoint);
  layout.padding = CellPaddingPoints * layout.pixelsPerPoint;
  layout.gap = GapPoints * layout.pixelsPerPoint;
  layout.titleHeight = QFontMetricsF(layout.titleFont, &device).lineSpacing() * 1.3;
  layout.textHeight = QFontMetricsF(layout.textFont, &device).lineSpacing() * 1.5;

  // The table at its natural width; a table wider than the page gets a
  // smaller font, and below the smallest size its cells are shortened.
  auto widths = NaturalWidths(QFontMetricsF(layout.tableFont, &device), rows, layout.padding);
  double natural = 0;
  for (double width : widths) natural += width;
  if (natural > layout.page.width()) {
    const double points = std::max(SmallestTablePoints, TablePoints * layout.page.width() / natural);
    layout.tableFont = SheetFont(points);
    widths = NaturalWidths(QFontMetricsF(layout.tableFont, &device), rows, layout.padding);
    natural = 0;
    for (double width : widths) natural += width;
    if (natural > layout.page.width()) {
      layout.elide = true;
      for (double& width : widths) width *= layout.page.width() / natural;
      natural = layout.page.width();
    }
  }
  // The room left goes to the presses, so the running total ends at the margin.
  widths[ColumnCount - 2] += layout.page.width() - natural;
  layout.columnWidths = widths;
  layout.rowHeight = QFontMetricsF(layout.tableFont, &device).lineSpacing() * RowSpacing;

  const double room = layout.footerTop() - layout.tableTop() - layout.rowHeight;  // less the heading row
  layout.rowsPerPage = std::max(1, static_cast<int>(std::floor(room / layout.rowHeight)));
  const auto count = static_cast<std::int64_t>(rows.size());
  layout.pages = std::max<std::int64_t>(1, (count + layout.rowsPerPage - 1) / layout.rowsPerPage);
  return layout;
}

void DrawRow(QPainter& painter, const Layout& layout, double top, const std::array<QString, ColumnCount>& cells) {
  const QFontMetricsF metrics(layout.tableFont, painter.device());
  painter.setPen(layout.textPen);
  double left = 0;
  for (int c = 0; c < ColumnCount; ++c) {
    const QRectF cell(left + layout.padding, top, layout.columnWidths[c] - 2 * layout.padding, layout.rowHeight);
    const QString shown = layout.elide ? metrics.elidedText(cells[c], Qt::ElideRight, cell.width()) : cells[c];
    painter.drawText(cell, (AlignedRight(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, shown);
    left += layout.columnWidths[c];
  }
  painter.setPen(layout.rulePen);
  painter.drawLine(QPointF(0, top + layout.rowHeight), QPointF(layout.page.width(), top + layout.rowHeight));
}

void DrawPage(QPainter& painter, const Layout& layout, const SheetDocument& document, const std::vector<SheetRow>& rows,
              std::int64_t totalPresses, int page) {
  const double width = layout.page.width();
  painter.setPen(layout.textPen);
  painter.setFont(layout.titleFont);
  painter.drawText(QRectF(0, 0, width, layout.titleHeight), Qt::AlignLeft | Qt::AlignTop, QtText(document.title));
  painter.setFont(layout.textFont);
  painter.drawText(QRectF(0, layout.titleHeight, width, layout.textHeight), Qt::AlignLeft | Qt::AlignTop,
                   QtText(SheetSummary(document.tempoBpm, CountEntries(document.notes), totalPresses)));
  painter.drawText(QRectF(0, layout.footerTop(), width, layout.textHeight), Qt::AlignHCenter | Qt::AlignBottom,
                   QtText(SheetPageNumber(page + 1, layout.pages)));

  painter.setFont(layout.tableFont);
  double top = layout.tableTop();
  painter.fillRect(QRectF(0, top, width, layout.rowHeight), HeadingShade);
  std::array<QString, ColumnCount> heading;
  for (int c = 0; c < ColumnCount; ++c) heading[c] = QtText(std::u16string(SheetColumns[c]));
  DrawRow(painter, layout, top, heading);
  const auto first = static_cast<std::size_t>(page) * static_cast<std::size_t>(layout.rowsPerPage);
  const std::size_t end = std::min(rows.size(), first + static_cast<std::size_t>(layout.rowsPerPage));
  for (std::size_t i = first; i < end; ++i) {
    top += layout.rowHeight;
    DrawRow(painter, layout, top, CellsOf(rows[i]));
  }
}

}  // namespace

int SheetPageCount(QPagedPaintDevice& device, const SheetDocument& document) {
  return LayoutFor(device, SheetRows(document.notes)).pages;
}

SheetOutcome PaintSheet(QPagedPaintDevice& device, const SheetDocument& document, const SheetProgress& progress) {
  const std::vector<SheetRow> rows = SheetRows(document.notes);
  const std::int64_t totalPresses = rows.empty() ? 0 : rows.back().runningTotal;
  const Layout layout = LayoutFor(device, rows);
  QPainter painter;
  if (!painter.begin(&device)) return SheetOutcome::Failed;
  for (int page = 0; page < layout.pages; ++page) {
    if (page > 0 && !device.newPage()) return SheetOutcome::Failed;
    DrawPage(painter, layout, document, rows, totalPresses, page);
    if (progress && !progress(page + 1, layout.pages)) return SheetOutcome::Cancelled;
  }
  return painter.end() ? SheetOutcome::Done : SheetOutcome::Failed;
}

Expected<QByteArray, SheetOutcome> SheetPdf(const SheetDocument& document, const SheetProgress& progress) {
  QByteArray bytes;
  SheetOutcome outcome = SheetOutcome::Failed;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QtText(document.title));
    writer.setCreator(QStringLiteral("Tonarik"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    outcome = PaintSheet(writer, document, progress);
  }
  if (outcome != SheetOutcome::Done) return Unexpected(outcome);
  return bytes;
}

}  // namespace tonarik
