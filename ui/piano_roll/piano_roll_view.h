#pragma once
// The melody of the code document drawn as a piano roll: time from left to
// right in sixteenth notes, the 36 semitones C3…B5 from bottom to top with
// the three registers as bands, rests in a lane of their own, the reader's
// problems as red marks. It paints only what is in view, selects entries
// in the document by mouse, and asks for the edits a drag makes through
// its signals; the window that holds it makes them.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

#include "code_document.h"
#include "roll_layout.h"

namespace tonarik {

class PianoRollView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit PianoRollView(CodeDocument& document, QWidget* parent = nullptr);

  // Pixels per sixteenth note, from the zoom steps.
  int columnWidth() const;
  void zoomIn();
  void zoomOut();

  // Where entry `index` is drawn, in the viewport's coordinates (it may lie
  // outside the viewport); an empty rectangle for no such entry.
  QRect entryRect(int index) const;
  // Scrolls so that entry `index` is in view, when it is not.
  void showEntry(int index);

  // Keyboard selection: entry `index` alone, or with `extend` the entries
  // from the selection's anchor to it.
  void selectEntry(int index, bool extend);
  // The entry the keyboard moves from: the end of the selection that moved
  // last, -1 with no selection.
  int focusEntry() const;

  const RollLayout& layout() const { return m_layout; }
  const CodeDocument& document() const { return m_document; }

  QSize sizeHint() const override;

 signals:
  // A note dragged up or down by `rows` semitones (the whole selection when
  // the note was part of it).
  void pitchDragged(int first, int last, int rows);
  // The right end of a note dragged to make it `lengthIndex` long.
  void lengthDragged(int entry, std::int16_t lengthIndex);
  // A note pressed with the mouse (after the selection took it).
  void noteClicked(int entry);
  // A note pressed with Alt, `sixteenths` from its start to the nearest
  // sixteenth's line under the pointer: where to split it.
  void splitClicked(int entry, int sixteenths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  enum class Drag { None, Range, Pitch, Length };

  void documentChanged(const CodeChange& change);
  void selectionChanged();
  void soundingChanged(CodeDocument::Highlight kind, int entry);
  void updateScrollBars();
  // The times entries first…last take, from the start of the first to the
  // end of the last; second < first for none.
  std::pair<std::int64_t, std::int64_t> timesOf(int first, int last) const;
  // Repaints the whole height of the view over those times.
  void updateTimes(std::pair<std::int64_t, std::int64_t> times);
  void markShown(std::pair<std::int64_t, std::int64_t>& shown, std::pair<std::int64_t, std::int64_t> times);
  void zoomTo(int step, int anchorX);
  void select(int first, int last);

  // Geometry: x of a time, y of a semitone's row, the time under an x.
  int xOf(std::int64_t time) const;
  int yOfRow(int semitone) const;
  int restLaneTop() const;
  double timeAt(int x) const;
  int entryAt(QPoint point) const;
  int plotWidth() const;

  // The font of the notes' key codes, the ruler and the keys.
  QFont labelFont() const;
  void paintGrid(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const;
  void paintEntries(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const;
  void paintProblems(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const;
  void paintRuler(QPainter& painter, std::int64_t firstTime, std::int64_t lastTime) const;
  void paintKeys(QPainter& painter) const;

  CodeDocument& m_document;
  RollLayout m_layout;
  int m_zoomStep;
  int m_anchor = -1;
  int m_focus = -1;
  bool m_selecting = false;  // the view itself changes the selection

  Drag m_drag = Drag::None;
  QPoint m_pressPoint;
  QPoint m_dragPoint;
  int m_dragEntry = -1;
  std::pair<int, int> m_dragSelection{0, -1};
  // The times drawn as selected, and as sounding and at the guide.
  std::pair<std::int64_t, std::int64_t> m_shownSelection{0, -1};
  std::array<std::pair<std::int64_t, std::int64_t>, 2> m_shownHighlights{{{0, -1}, {0, -1}}};
  bool m_differencesShown = false;
};

}  // namespace tonarik
