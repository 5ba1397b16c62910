// The piano roll of the code document: its geometry, the selection by
// mouse and keyboard, the drags, and how it follows the document's changes.
#include "piano_roll_view.h"

#include "piano_roll_measures.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "note_values.h"

namespace tonarik {

using namespace roll;

PianoRollView::PianoRollView(CodeDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_zoomStep(DefaultZoomStep) {
  setObjectName(QStringLiteral("rollView"));
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(ColumnWidths[DefaultZoomStep] * BeatSixteenths);
  verticalScrollBar()->setSingleStep(RowHeight);
  connect(&m_document, &CodeDocument::changed, this, &PianoRollView::documentChanged);
  connect(&m_document, &CodeDocument::entrySelectionChanged, this, &PianoRollView::selectionChanged);
  connect(&m_document, &CodeDocument::highlightChanged, this, &PianoRollView::soundingChanged);
  // The differences a phone's playing showed come and go with the marks;
  // the highlights among the marks repaint their own entries.
  connect(&m_document, &CodeDocument::marksChanged, this, [this] {
    const bool differences = !m_document.markedDifferences().empty();
    if (differences || m_differencesShown) viewport()->update();
    m_differencesShown = differences;
  });
  m_layout = LayOutRoll(m_document.reading());
  const auto [first, last] = m_document.selectedEntries();
  m_shownSelection = timesOf(first, last);
  m_differencesShown = !m_document.markedDifferences().empty();
  for (const auto kind : {CodeDocument::Highlight::Sounding, CodeDocument::Highlight::Guide}) {
    const int entry = m_document.highlight(kind);
    m_shownHighlights[kind == CodeDocument::Highlight::Sounding ? 0 : 1] = timesOf(entry, entry);
  }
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

void PianoRollView::documentChanged(const CodeChange& change) {
  // A drag under way belongs to the entries as they were.
  m_drag = Drag::None;
  const auto first = static_cast<std::size_t>(change.firstEntry);
  const std::int64_t shift =
      UpdateRollLayout(m_layout, m_document.reading(), first, static_cast<std::size_t>(change.entriesBefore),
                       static_cast<std::size_t>(change.entriesAfter));
  if (shift != 0) updateScrollBars();
  // The time the change took, before and after it; what comes after it moved
  // when the lengths changed. A view that shows none of that stays as it is.
  const auto& items = m_layout.items;
  const std::size_t past = first + static_cast<std::size_t>(change.entriesAfter);
  const std::int64_t from = first < items.size() ? items[first].start : m_layout.totalSixteenths;
  const std::int64_t to = past < items.size() ? items[past].start : m_layout.totalSixteenths;
  const std::int64_t shownFrom = static_cast<std::int64_t>(std::floor(timeAt(KeysWidth)));
  const std::int64_t shownTo = static_cast<std::int64_t>(std::ceil(timeAt(viewport()->width())));
  const std::int64_t changedTo = shift != 0 ? std::numeric_limits<std::int64_t>::max() : std::max(to, to - shift);
  if (!m_layout.problemTimes.empty())
    viewport()->update();
  else if (from <= shownTo && changedTo >= shownFrom)
    updateTimes({from, std::min(changedTo, shownTo + 1)});
}

std::pair<std::int64_t, std::int64_t> PianoRollView::timesOf(int first, int last) const {
  const auto& items = m_layout.items;
  const int count = static_cast<int>(items.size());
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (last < first) return {0, -1};
  const RollItem& end = items[static_cast<std::size_t>(last)];
  return {items[static_cast<std::size_t>(first)].start, end.start + end.length};
}

void PianoRollView::updateTimes(std::pair<std::int64_t, std::int64_t> times) {
  if (times.second < times.first) return;
  // A note's outline reaches a pixel past its end.
  const int left = std::max(0, xOf(times.first) - 1);
  const int right = std::min(viewport()->width(), xOf(times.second) + 2);
  if (right > left) viewport()->update(QRect(left, 0, right - left, viewport()->height()));
}

void PianoRollView::markShown(std::pair<std::int64_t, std::int64_t>& shown,
                              std::pair<std::int64_t, std::int64_t> times) {
  // What was drawn as marked and what is to be: the entries at the times
  // drawn marked still stand there, or a change from before them repaints
  // from there on.
  updateTimes(shown);
  updateTimes(times);
  shown = times;
}

void PianoRollView::selectionChanged() {
  const auto [first, last] = m_document.selectedEntries();
  markShown(m_shownSelection, timesOf(first, last));
  if (m_selecting) return;
  // Chosen in the text: the roll shows it.
  m_anchor = last < first ? -1 : first;
  m_focus = last < first ? -1 : last;
  if (m_anchor >= 0) showEntry(first);
}

void PianoRollView::soundingChanged(CodeDocument::Highlight kind, int entry) {
  markShown(m_shownHighlights[kind == CodeDocument::Highlight::Sounding ? 0 : 1], timesOf(entry, entry));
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
  if (event->modifiers() & Qt::AltModifier) {
    m_drag = Drag::None;
    const RollItem& item = m_layout.items[static_cast<std::size_t>(hit)];
    const auto at = static_cast<int>(std::lround(timeAt(m_pressPoint.x()) - static_cast<double>(item.start)));
    emit splitClicked(hit, at);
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
  emit noteClicked(hit);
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
