#pragma once
// Keeps the text cursor from blinking while it stands in a long line. Qt
// lays out a paragraph as a whole and drops the layout's working data after
// each use, so every blink in a line of millions of characters (a saved code
// file is one line) itemises the whole line again: a core kept busy by an
// idle window. A steady cursor costs nothing while nothing happens. Text1
// holds long lines as paragraphs of bounded length (code_paragraphs.h), so
// there it only guards a paragraph that reached the box another way
// (setPlainText); scripts/bench-idle shows the idle window at 0.3 % of a
// core after a 16 MiB open with or without it.

#include <QObject>

class QPlainTextEdit;

namespace tonarik {

// Lines longer than this make a blink cost more than a millisecond.
inline constexpr int LongLineCharacters = 20'000;

class SteadyCursor final : public QObject {
  Q_OBJECT

 public:
  // Watches `text` for as long as this object lives.
  explicit SteadyCursor(QPlainTextEdit& text, QObject* parent = nullptr);
  ~SteadyCursor() override;

  bool isSteady() const { return m_steady; }

 private:
  void follow();

  QPlainTextEdit& m_text;
  // The system's blink period, given back when the cursor leaves the long line.
  int m_flashTime;
  bool m_steady = false;
};

}  // namespace tonarik
