// The main window with an audio output whose clock the test moves, and what
// its code text shows: the sounding entry, the problems underlined.
#pragma once

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "main_window.h"
#include "recording_services.h"

namespace tonarik::testing {

using Span = QPair<int, int>;

struct PlaybackWindow {
  RecordingShellService shell;
  RecordingFileService files;
  RecordingAudioOutput audio;
  MainWindow form{shell, files, audio};
  QPlainTextEdit& text = *form.findChild<QPlainTextEdit*>(u"Text1"_qs);
  QLabel& status = *form.findChild<QLabel*>(u"Label7"_qs);

  explicit PlaybackWindow(const QString& code) {
    text.setPlainText(code);
    form.show();
  }
  void trigger(const char* action) { form.findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
  // Selects `span` as the user would; (-1, -1) leaves the cursor alone.
  void select(Span span) {
    if (span.first < 0) return;
    QTextCursor cursor(text.document());
    cursor.setPosition(span.first);
    cursor.setPosition(span.second, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
  }

  // The stretch with a background (the sounding entry), or (-1, -1).
  Span sounding() const {
    for (const auto& mark : text.extraSelections())
      if (mark.format.background().style() != Qt::NoBrush)
        return {mark.cursor.selectionStart(), mark.cursor.selectionEnd()};
    return {-1, -1};
  }
  QList<Span> underlined() const {
    QList<Span> spans;
    for (const auto& mark : text.extraSelections()) {
      if (mark.format.underlineStyle() != QTextCharFormat::WaveUnderline) continue;
      if (mark.format.underlineColor() != QColor(Qt::red)) continue;
      spans.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    }
    return spans;
  }
};

}  // namespace tonarik::testing
