// Painting the piano roll: the grid of semitones and beats, the entries
// with their key codes, the problems, the ruler and the keys.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cmath>

#include "entry_composer.h"
#include "note_composer.h"
#include "note_tables.h"
#include "piano_roll_measures.h"
#include "piano_roll_view.h"

namespace tonarik {

using namespace roll;

namespace {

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
// How far a problem's mark reaches beside its time, with its line's width.
constexpr int ProblemMarkHalfWidth = 6;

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

QFont PianoRollView::labelFont() const {
  QFont font = viewport()->font();
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.5));
  return font;
}

void PianoRollView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // Only the times the region to paint reaches, and a margin for what is
  // drawn beside its time (a problem's mark, a bar's number).
  const QRect region = event->rect();
  auto timeFrom = [&](int margin) {
    return std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::floor(timeAt(std::max(KeysWidth, region.left()) - margin))));
  };
  const std::int64_t lastTime =
      static_cast<std::int64_t>(std::ceil(timeAt(std::min(viewport()->width(), region.right() + 1))));
  painter.fillRect(region, Background);
  paintGrid(painter, timeFrom(0), lastTime);
  paintEntries(painter, timeFrom(0), lastTime);
  painter.setFont(labelFont());
  paintProblems(painter, timeFrom(ProblemMarkHalfWidth), lastTime);
  paintRuler(painter, timeFrom(painter.fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 3), lastTime);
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
  const QFont font = labelFont();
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

}  // namespace tonarik
