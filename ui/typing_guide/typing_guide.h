#pragma once
// 入力ガイド: leads the user through typing the code into the phone, one
// entry at a time: its name, its keys on a keypad with their counts, the
// entry's number and the presses done and left. A window of its own; what
// it shows comes from the code document, whose changes it follows entry by
// entry, and what it asks for (highlight an entry, sound a note) it says by
// signals, so it knows neither the text box nor the playback.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "code_document.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tonarik {

class KeypadWidget;

class TypingGuide final : public QWidget {
  Q_OBJECT

 public:
  // A window of its own over `parent`, neither modal nor in its layout,
  // guiding through `document` (which outlives it). After each edit it stays
  // on the same entry where it still exists, else goes to the nearest; that
  // sounds nothing.
  explicit TypingGuide(const CodeDocument& document, QWidget* parent = nullptr);

  // Goes to `entry` (the user pointed at it in the text or the piano roll);
  // an index outside the code is left alone. Sounds nothing.
  void moveTo(int entry);

  int currentEntry() const { return m_current; }
  bool soundsSteps() const;

 public slots:
  // The steps: Space or Right, Left or BackSpace, Home, End.
  void next();
  void previous();
  void first();
  void last();

 signals:
  // The entry the guide stands on, -1 for none, after every move.
  void currentEntryChanged(int entry);
  // A step of the user's with 「音を鳴らす」 on: `entry`'s note should sound.
  void entrySoundRequested(int entry);
  // The window was shown (true) or closed or hidden (false).
  void visibilityChanged(bool visible);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void documentChanged(const CodeChange& change);
  void step(int entry);
  void go(int entry);
  void showCurrent();
  int entryCount() const;
  // "311（音符 197・休符 114）"
  QString countsText() const;
  // The first problem the guide tells at entry `index`, or nullptr.
  const CodeProblem* problemAt(std::size_t index) const;
  // The presses of all entries before entry `index`.
  std::int64_t pressesBefore(std::size_t index);

  const CodeDocument& m_document;
  // Each entry's presses and the whole code's. The presses before each
  // entry are summed when an entry is shown, up to it, and stay summed up to
  // the first entry an edit changed: an edit's work does not grow with the
  // entries after it.
  std::vector<int> m_pressCounts;
  std::int64_t m_totalPresses = 0;
  std::vector<std::int64_t> m_pressesBefore{0};
  std::size_t m_summedTo = 0;  // m_pressesBefore[0…m_summedTo] hold
  // Which entries are rests, and how many.
  std::vector<std::uint8_t> m_isRest;
  std::int64_t m_rests = 0;
  int m_current = -1;

  QLabel* m_name = nullptr;
  QLabel* m_number = nullptr;
  QLabel* m_pressCount = nullptr;
  KeypadWidget* m_keypad = nullptr;
  QLabel* m_order = nullptr;
  QLabel* m_problem = nullptr;
  QCheckBox* m_sound = nullptr;
  QPushButton* m_previousButton = nullptr;
  QPushButton* m_nextButton = nullptr;
};

}  // namespace tonarik
