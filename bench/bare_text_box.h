// The anchor of the window's text measures: a bare text box of Text1's size
// and wrapping, so what it costs is what the toolkit costs for the same text.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextOption>
#include <string_view>

#include "code_file.h"

namespace tonarik::bench {

inline void ShapeLikeText1(QPlainTextEdit& text) {
  text.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text.resize(305, 225);
}

// The bare text box showing a code file's text, the caret at its end, as
// 開く leaves Text1.
inline void ShowCodeFileLikeText1(QPlainTextEdit& text, std::string_view fileBytes) {
  ShapeLikeText1(text);
  text.setPlainText(QString::fromStdU16String(CodeFileText(fileBytes).value().text));
  text.moveCursor(QTextCursor::End);
  text.show();
}

}  // namespace tonarik::bench
