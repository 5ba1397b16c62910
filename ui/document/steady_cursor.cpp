// A text cursor that does not blink in a long line.
#include "steady_cursor.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>

namespace tonarik {

SteadyCursor::SteadyCursor(QPlainTextEdit& text, QObject* parent)
    : QObject(parent), m_text(text), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
  connect(&m_text, &QPlainTextEdit::cursorPositionChanged, this, &SteadyCursor::follow);
  connect(&m_text, &QPlainTextEdit::textChanged, this, &SteadyCursor::follow);
  follow();
}

SteadyCursor::~SteadyCursor() {
  if (m_steady) QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void SteadyCursor::follow() {
  // The blink period is the application's, the only one Qt offers: the
  // text box follows a change at once. A dialog opened meanwhile shows a
  // steady cursor too, which costs its user nothing.
  const bool steady = m_text.textCursor().block().length() > LongLineCharacters;
  if (steady == m_steady) return;
  m_steady = steady;
  QGuiApplication::styleHints()->setCursorFlashTime(steady ? 0 : m_flashTime);
}

}  // namespace tonarik
