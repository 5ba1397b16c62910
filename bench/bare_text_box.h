// The anchor of the window's text measures: a bare text box of Text1's size
// and wrapping, so what it costs is what the toolkit costs for the same text.
#pragma once

#include <QPlainTextEdit>
#include <QTextOption>

namespace tonarik::bench {

inline void ShapeLikeText1(QPlainTextEdit& text) {
  text.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text.resize(305, 225);
}

}  // namespace tonarik::bench
