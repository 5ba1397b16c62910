// Drawing the code document's melody as a piano roll.
#include "piano_roll_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "entry_composer.h"
#include "note_composer.h"
#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

// The drawing's measures, in pixels.
constexpr int RulerHeight = 22;
constexpr int KeysWidth = 76;
constexpr int BandNameWidth = 20;
constexpr int RowHeight = 14;
constexpr int RestGap = 6;
constexpr int RestLaneHeight = 18;
constexpr int BottomMargin = 4;
constexpr int PlotHeight = SemitoneCount * RowHeight + RestGap + RestLaneHeight + BottomMargin;
// How near a note's right end a press takes the end rather than the note.
constexpr int EndGrip = 3;
// How far the mouse moves before a press becomes a drag.
constexpr int DragDistance = 3;
// How near a problem's mark the mouse shows its message.
constexpr int ProblemReach = 4;

// Pixels per sixteenth note at each zoom step.
constexpr std::array<int, 10> ColumnWidths = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48};
constexpr int DefaultZoomStep = 5;
// Grid lines for every sixteenth only where they stand this far apart.
constexpr int SixteenthLineSpacing = 6;
constexpr int BeatSixteenths = 4;

const QColor Background(255, 255, 255);
// The bands of 低音域, 中音域 and 高音域, by octave from C3.
const std::array<QColor, 3> BandColours = {QColor(229, 238, 250), QColor(238, 247, 233), QColor(252, 242, 228)};
const QColor BlackKeyShade(0, 0, 0, 16);
const QColor SixteenthLine(222, 222, 222);
const QColor BeatLine(190, 190, 190);
const QColor BarLine(120, 120, 120);
const QColor RestLane(244, 244, 244);
const QColor NoteFill(86, 130, 200);
const QColor SelectedFill(24, 52, 128);
const QColor RestFill(176, 176, 176);
const QColor SelectedRestFill(96, 96, 96);
const QColor ProblemMark(220, 0, 0);
const QColor RulerFill(236, 236, 236);
const QColor KeysFill(248, 248, 248);
const QColor RangeFill(24, 52, 128, 40);
const QColor Ghost(24, 52, 128, 90);

const QString RestLabel = QStringLiteral("休");

bool IsBlackKey(int semitone) {
  const int inOctave = semitone % 12;
  return inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
}

QString RowLabel(int semitone) {
  const CodeNote note = NoteAtSemitone(semitone, 0);
  QString label = QString::fromStdU16String(std::u16string(PitchTable[static_cast<std::size_t>(note.pitchIndex)]));
  if (note.sharpIndex == 1) label += QLatin1Char('#');
  return label;
}

QString BandName(int octave) {
  const CodeNote note = NoteAtSemitone(octave * 12, 0);
  return QString::fromStdU16String(std::u16string(RegisterTable[static_cast<std::size_t>(note.registerIndex)]));
}

// The key code of one entry as the composer writes it, with one space
// between its tokens: "3×2 *".
QString KeyCodeOf(const CodeNote& note) {
  const QString code = QString::fromStdU16String(ComposeEntries(std::span(&note, 1), true, NoLastPitch).text);
  return code.split(QChar(0x3000), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

}  // namespace

PianoRollView::PianoRollView(CodeDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_zoomStep(DefaultZoomStep) {
  setObjectName(QStringLiteral("rollView"));
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(ColumnWidths[DefaultZoomStep] * BeatSixteenths);
  verticalScrollBar()->setSingleStep(RowHeight);
  connect(&m_document, &CodeDocument::readingChanged, this, &PianoRollView::readingChanged);
  connect(&m_document, &CodeDocument::entrySelectionChanged, this, &PianoRollView::selectionChanged);
  connect(&m_document, &CodeDocument::highlightChanged, this, &PianoRollView::soundingChanged);
  connect(&m_document, &CodeDocument::differencesMarked, viewport(), qOverload<>(&QWidget::update));
  m_layout = LayOutRoll(m_document.reading());
  updateScrollBars();
  // The middle register in view at first.
  verticalScrollBar()->setValue(RowHeight * 6);
}

QSize PianoRollView::sizeHint() const { return {900, RulerHeight + PlotHeight}; }

int PianoRollView::columnWidth() const { return ColumnWidths[static_cast<std::size_t>(m_zoomStep)]; }

void PianoRollView::zoomIn() { zoomTo(m_zoomStep + 1, KeysWidth + plotWidth() / 2); }
void PianoRollView::zoomOut() { zoomTo(m_zoomStep - 1, KeysWidth + plotWidth() / 2); }

void PianoRollView::zoomTo(int step, int anchorX) {
  step = std::clamp(step, 0, static_cast<int>(ColumnWidths.size()) - 1);
  if (step == m_zoomStep) return;
  // The time under the anchor stays under it.
  const double time = timeAt(anchorX);
  m_zoomStep = step;
  horizontalScrollBar()->setSingleStep(columnWidth() * BeatSixteenths);
  updateScrollBars();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(time * columnWidth())) - (anchorX - KeysWidth));
  viewport()->update();
}

int PianoRollView::plotWidth() const { return std::max(0, viewport()->width() - KeysWidth); }

int PianoRollView::xOf(std::int64_t time) const {
  return KeysWidth + static_cast<int>(time * columnWidth()) - horizontalScrollBar()->value();
}

int PianoRollView::yOfRow(int semitone) const {
  return RulerHeight + (SemitoneCount - 1 - semitone) * RowHeight - verticalScrollBar()->value();
}

int PianoRollView::restLaneTop() const {
  return RulerHeight + SemitoneCount * RowHeight + RestGap - verticalScrollBar()->value();
}

double PianoRollView::timeAt(int x) const {
  return static_cast<double>(x - KeysWidth + horizontalScrollBar()->value()) / columnWidth();
}

QRect PianoRollView::entryRect(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_layout.items.size()) return {};
  const RollItem& item = m_layout.items[static_cast<std::size_t>(index)];
  const int width = std::max(2, item.length * columnWidth() - 1);
  if (item.semitone < 0) return {xOf(item.start), restLaneTop() + 2, width, RestLaneHeight - 4};
  return {xOf(item.start), yOfRow(item.semitone) + 1, width, RowHeight - 2};
}

int PianoRollView::entryAt(QPoint point) const {
  if (point.x() < KeysWidth || point.y() < RulerHeight) return -1;
  const double time = timeAt(point.x());
  if (time < 0) return -1;
  const std::size_t index = FirstItemEndingAfter(m_layout, static_cast<std::int64_t>(std::floor(time)));
  if (index >= m_layout.items.size()) return -1;
  const int entry = static_cast<int>(index);
  return entryRect(entry).adjusted(0, -1, 1, 1).contains(point) ? entry : -1;
}

void PianoRollView::showEntry(int index) {
  const QRect rect = entryRect(index);
  if (rect.isEmpty()) return;
  const QRect plot(KeysWidth, RulerHeight, plotWidth(), viewport()->height() - RulerHeight);
  if (rect.left() < plot.left() || rect.right() > plot.right())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left() - plot.left() - plot.width() / 4);
  if (rect.top() < plot.top() || rect.bottom() > plot.bottom())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.center().y() - plot.center().y());
}

void PianoRollView::select(int first, int last) {
  m_selecting = true;
  m_document.selectEntries(first, last);
  m_selecting = false;
  viewport()->update();
}

void PianoRollView::selectEntry(int index, bool extend) {
  const int count = static_cast<int>(m_layout.items.size());
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (!extend || m_anchor < 0) m_anchor = index;
  m_focus = index;
  select(std::min(m_anchor, index), std::max(m_anchor, index));
  showEntry(index);
}

int PianoRollView::focusEntry() const {
  const auto [first, last] = m_document.selectedEntries();
  if (last < first) return -1;
  return m_focus >= first && m_focus <= last ? m_focus : last;
}

void PianoRollView::readingChanged() {
  // A drag under way belongs to the entries as they were.
  m_drag = Drag::None;
  m_layout = LayOutRoll(m_document.reading());
  updateScrollBars();
  viewport()->update();
}

void PianoRollView::selectionChanged() {
  viewport()->update();
  if (m_selecting) return;
  // Chosen in the text: the roll shows it.
  const auto [first, last] = m_document.selectedEntries();
  m_anchor = last < first ? -1 : first;
  m_focus = last < first ? -1 : last;
  if (m_anchor >= 0) showEntry(first);
}

void PianoRollView::soundingChanged(CodeDocument::Highlight kind, int entry) {
  viewport()->update();
  if (kind == CodeDocument::Highlight::Sounding && entry >= 0) showEntry(entry);
}

void PianoRollView::updateScrollBars() {
  // One bar more than the melody, so a note can be drawn after the last.
  const std::int64_t width = (m_layout.totalSixteenths + SixteenthsPerBar) * columnWidth();
  horizontalScrollBar()->setRange(0, static_cast<int>(std::max<std::int64_t>(0, width - plotWidth())));
  horizontalScrollBar()->setPageStep(std::max(1, plotWidth()));
  const int plotInView = std::max(0, viewport()->height() - RulerHeight);
  verticalScrollBar()->setRange(0, std::max(0, PlotHeight - plotInView));
  verticalScrollBar()->setPageStep(std::max(1, plotInView));
}

void PianoRollView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void PianoRollView::scrollContentsBy(int, int) { viewport()->update(); }

void PianoRollView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Background);
  const std::int64_t firstTime = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(timeAt(KeysWidth))));
  const std::int64_t lastTime = static_cast<std::int64_t>(std::ceil(timeAt(viewport()->width())));
  paintGrid(painter, firstTime, lastTime);
  paintEntries(painter, firstTime, lastTime);
  paintProblems(painter, firstTime, lastTime);
  paintRuler(painter, firstTime, lastTime);
  paintKeys(painter);
}

void PianoRollView::paintGrid(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const {
  const int right = viewport()->width();
  for (int semitone = 0; semitone < SemitoneCount; ++semitone) {
    const QRect row(KeysWidth, yOfRow(semitone), right - KeysWidth, RowHeight);
    painter.fillRect(row, BandColours[static_cast<std::size_t>(semitone / 12)]);
    if (IsBlackKey(semitone)) painter.fillRect(row, BlackKeyShade);
  }
  painter.fillRect(QRect(KeysWidth, restLaneTop(), right - KeysWidth, RestLaneHeight), RestLane);

  const int top = yOfRow(SemitoneCount - 1);
  const int bottom = restLaneTop() + RestLaneHeight;
  const bool everySixteenth = columnWidth() >= SixteenthLineSpacing;
  // Each kind of line in one call and in a solid colour: the raster engine
  // hands every see-through or separate stroke of this height to its
  // thread pool, which costs far more than the pixels.
  std::array<QVector<QLine>, 3> lines;  // sixteenths, beats, bars
  for (std::int64_t time = firstTime; time <= lastTime; ++time) {
    const bool bar = time % SixteenthsPerBar == 0;
    const bool beat = time % BeatSixteenths == 0;
    if (!bar && !beat && !everySixteenth) continue;
    const int x = xOf(time);
    lines[bar ? 2 : beat ? 1 : 0].append(QLine(x, top, x, bottom));
  }
  const std::array<QColor, 3> colours = {SixteenthLine, BeatLine, BarLine};
  for (std::size_t kind = 0; kind < lines.size(); ++kind) {
    painter.setPen(colours[kind]);
    painter.drawLines(lines[kind]);
  }
}

void PianoRollView::paintEntries(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const {
  const auto& entries = m_document.reading().entries;
  const auto [selectedFirst, selectedLast] = m_document.selectedEntries();
  const int sounding = m_document.highlight(CodeDocument::Highlight::Sounding);
  const int guide = m_document.highlight(CodeDocument::Highlight::Guide);
  QFont font = painter.font();
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.5));
  painter.setFont(font);
  const QFontMetrics metrics(font);

  for (std::size_t i = FirstItemEndingAfter(m_layout, firstTime);
       i < m_layout.items.size() && m_layout.items[i].start <= lastTime; ++i) {
    const int index = static_cast<int>(i);
    const RollItem& item = m_layout.items[i];
    const QRect rect = entryRect(index);
    const bool selected = index >= selectedFirst && index <= selectedLast;
    const bool rest = item.semitone < 0;
    QColor fill = rest ? (selected ? SelectedRestFill : RestFill) : (selected ? SelectedFill : NoteFill);
    const auto& differences = m_document.markedDifferences();
    const bool differs = std::binary_search(differences.begin(), differences.end(), index);
    if (differs) fill = CodeDocument::differenceColour();
    if (index == guide) fill = CodeDocument::highlightColour(CodeDocument::Highlight::Guide);
    if (index == sounding) fill = CodeDocument::highlightColour(CodeDocument::Highlight::Sounding);
    const bool lightFill = differs || index == guide || index == sounding;
    painter.fillRect(rect, fill);
    painter.setPen(selected ? SelectedFill.darker(150) : fill.darker(130));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (selected && lightFill) painter.drawRect(rect.adjusted(1, 1, -2, -2));

    const QString label = rest ? RestLabel : KeyCodeOf(entries[i].note);
    if (metrics.horizontalAdvance(label) + 4 <= rect.width()) {
      painter.setPen(lightFill || (rest && !selected) ? Qt::black : Qt::white);
      painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
  }

  // What a drag would make, before the mouse is let go.
  if (m_drag == Drag::Pitch) {
    const int rows = static_cast<int>(std::lround(static_cast<double>(m_pressPoint.y() - m_dragPoint.y()) / RowHeight));
    if (rows != 0)
      for (int index = m_dragSelection.first; index <= m_dragSelection.second; ++index)
        if (m_layout.items[static_cast<std::size_t>(index)].semitone >= 0)
          painter.fillRect(entryRect(index).translated(0, -rows * RowHeight), Ghost);
  } else if (m_drag == Drag::Length && m_dragEntry >= 0) {
    const RollItem& item = m_layout.items[static_cast<std::size_t>(m_dragEntry)];
    const std::int16_t length =
        NearestLength(static_cast<int>(std::lround((m_dragPoint.x() - xOf(item.start)) / double(columnWidth()))));
    QRect ghost = entryRect(m_dragEntry);
    ghost.setWidth(std::max(2, LengthSixteenths(length) * columnWidth() - 1));
    painter.fillRect(ghost, Ghost);
  } else if (m_drag == Drag::Range) {
    painter.fillRect(QRect(m_pressPoint, m_dragPoint).normalized(), RangeFill);
  }
}

void PianoRollView::paintProblems(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const {
  const auto& times = m_layout.problemTimes;
  const auto first = std::lower_bound(times.begin(), times.end(), firstTime);
  const auto last = std::upper_bound(first, times.end(), lastTime);
  painter.setPen(QPen(ProblemMark, 2));
  const int top = RulerHeight;
  const int bottom = restLaneTop() + RestLaneHeight;
  for (auto it = first; it != last; ++it) {
    const int x = xOf(*it);
    painter.drawLine(x, top, x, bottom);
    const QPoint marker[] = {{x - 5, top}, {x + 5, top}, {x, top + 8}};
    painter.setBrush(ProblemMark);
    painter.drawPolygon(marker, 3);
  }
  painter.setBrush(Qt::NoBrush);
}

void PianoRollView::paintRuler(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const {
  const QRect ruler(KeysWidth, 0, viewport()->width() - KeysWidth, RulerHeight);
  painter.fillRect(ruler, RulerFill);
  painter.setPen(BarLine);
  painter.drawLine(ruler.bottomLeft(), ruler.bottomRight());
  // Bar numbers far enough apart to read.
  const int barWidth = SixteenthsPerBar * columnWidth();
  const int every =
      std::max(1, (painter.fontMetrics().horizontalAdvance(QStringLiteral("0000")) + barWidth) / barWidth);
  painter.setClipRect(ruler);
  for (std::int64_t bar = firstTime / SixteenthsPerBar; bar * SixteenthsPerBar <= lastTime; ++bar) {
    const int x = xOf(bar * SixteenthsPerBar);
    painter.drawLine(x, RulerHeight / 2, x, RulerHeight);
    if (bar % every == 0) painter.drawText(x + 3, RulerHeight - 6, QString::number(bar + 1));
  }
  painter.setClipping(false);
  // Problems show in the ruler too, where they are easy to find.
  painter.setPen(Qt::NoPen);
  painter.setBrush(ProblemMark);
  const auto& times = m_layout.problemTimes;
  for (auto it = std::lower_bound(times.begin(), times.end(), firstTime); it != times.end() && *it <= lastTime; ++it) {
    const int x = xOf(*it);
    const QPoint marker[] = {{x - 5, RulerHeight - 9}, {x + 5, RulerHeight - 9}, {x, RulerHeight - 1}};
    painter.drawPolygon(marker, 3);
  }
  painter.setBrush(Qt::NoBrush);
}

void PianoRollView::paintKeys(QPainter& painter) const {
  const int height = viewport()->height();
  painter.fillRect(QRect(0, 0, KeysWidth, height), KeysFill);
  painter.setClipRect(QRect(0, RulerHeight, KeysWidth, height - RulerHeight));
  for (int semitone = 0; semitone < SemitoneCount; ++semitone) {
    const QRect row(BandNameWidth, yOfRow(semitone), KeysWidth - BandNameWidth, RowHeight);
    painter.fillRect(row, IsBlackKey(semitone) ? QColor(60, 60, 60) : QColor(255, 255, 255));
    painter.setPen(IsBlackKey(semitone) ? Qt::white : Qt::black);
    painter.drawText(row.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, RowLabel(semitone));
    painter.setPen(BeatLine);
    painter.drawLine(row.bottomLeft(), row.bottomRight());
  }
  for (int octave = 0; octave < 3; ++octave) {
    const int top = yOfRow(octave * 12 + 11);
    const QRect band(0, top, BandNameWidth, 12 * RowHeight);
    painter.fillRect(band, BandColours[static_cast<std::size_t>(octave)].darker(108));
    painter.setPen(BarLine);
    painter.drawLine(band.bottomLeft(), QPoint(KeysWidth, band.bottom()));
    painter.save();
    painter.translate(band.center());
    painter.rotate(-90);
    painter.setPen(Qt::black);
    painter.drawText(QRect(-band.height() / 2, -band.width() / 2, band.height(), band.width()), Qt::AlignCenter,
                     BandName(octave));
    painter.restore();
  }
  const QRect lane(0, restLaneTop(), KeysWidth, RestLaneHeight);
  painter.fillRect(lane, RestLane.darker(105));
  painter.setPen(Qt::black);
  painter.drawText(lane, Qt::AlignCenter, RestLabel);
  painter.setClipping(false);
  painter.fillRect(QRect(0, 0, KeysWidth, RulerHeight), RulerFill);
  painter.setPen(BarLine);
  painter.drawLine(KeysWidth - 1, 0, KeysWidth - 1, height);
}

void PianoRollView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  m_pressPoint = m_dragPoint = event->position().toPoint();
  const int hit = entryAt(m_pressPoint);
  m_dragEntry = hit;
  if (hit < 0) {
    m_drag = Drag::Range;
    return;
  }
  const auto [first, last] = m_document.selectedEntries();
  if (event->modifiers() & Qt::ShiftModifier)
    selectEntry(hit, true);
  else if (hit < first || hit > last)
    selectEntry(hit, false);
  m_dragSelection = m_document.selectedEntries();
  const QRect rect = entryRect(hit);
  m_drag = rect.width() > 3 * EndGrip && m_pressPoint.x() >= rect.right() - EndGrip ? Drag::Length : Drag::Pitch;
}

void PianoRollView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_drag == Drag::None) {
    const int hit = entryAt(point);
    const bool onEnd =
        hit >= 0 && entryRect(hit).width() > 3 * EndGrip && point.x() >= entryRect(hit).right() - EndGrip;
    viewport()->setCursor(onEnd ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  m_dragPoint = point;
  viewport()->update();
}

void PianoRollView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_drag == Drag::None) return;
  const Drag drag = m_drag;
  m_drag = Drag::None;
  m_dragPoint = event->position().toPoint();
  viewport()->update();
  const bool moved = (m_dragPoint - m_pressPoint).manhattanLength() >= DragDistance;

  if (drag == Drag::Range) {
    if (!moved) return;
    const double from = std::max(0.0, timeAt(std::min(m_pressPoint.x(), m_dragPoint.x())));
    const double to = timeAt(std::max(m_pressPoint.x(), m_dragPoint.x()));
    const std::size_t first = FirstItemEndingAfter(m_layout, static_cast<std::int64_t>(std::floor(from)));
    std::size_t last = first;
    while (last < m_layout.items.size() && static_cast<double>(m_layout.items[last].start) < to) ++last;
    if (last == first) return;
    m_anchor = static_cast<int>(first);
    m_focus = static_cast<int>(last) - 1;
    select(m_anchor, m_focus);
    return;
  }
  if (drag == Drag::Pitch) {
    const int rows = static_cast<int>(std::lround(static_cast<double>(m_pressPoint.y() - m_dragPoint.y()) / RowHeight));
    if (rows != 0) {
      emit pitchDragged(m_dragSelection.first, m_dragSelection.second, rows);
    } else if (!moved && !(event->modifiers() & Qt::ShiftModifier) && m_dragSelection.first != m_dragSelection.second) {
      selectEntry(m_dragEntry, false);  // a click inside a selection chooses that note alone
    }
    return;
  }
  const RollItem& item = m_layout.items[static_cast<std::size_t>(m_dragEntry)];
  const std::int16_t length =
      NearestLength(static_cast<int>(std::lround((m_dragPoint.x() - xOf(item.start)) / double(columnWidth()))));
  if (length != m_document.reading().entries[static_cast<std::size_t>(m_dragEntry)].note.lengthIndex)
    emit lengthDragged(m_dragEntry, length);
}

void PianoRollView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) zoomTo(m_zoomStep + steps, event->position().toPoint().x());
  event->accept();
}

bool PianoRollView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto& times = m_layout.problemTimes;
    const auto& problems = m_document.reading().problems;
    const double time = timeAt(help->pos().x());
    const double reach = static_cast<double>(ProblemReach) / columnWidth();
    const auto found = std::lower_bound(times.begin(), times.end(), time - reach);
    if (found != times.end() && static_cast<double>(*found) <= time + reach && help->pos().x() >= KeysWidth) {
      const CodeProblem& problem = problems[static_cast<std::size_t>(found - times.begin())];
      QToolTip::showText(help->globalPos(), ProblemText(problem), viewport());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace tonarik
