#pragma once
// A main window with its piano roll open on a code, offscreen, for the
// roll's tests: keys to the roll, the lists as the palette, the sound to a
// recording output.

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <vector>

#include "code_document.h"
#include "entry_composer.h"
#include "main_window.h"
#include "note_names.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "widget_lookup.h"

namespace tonarik::testing {

inline const QString RollSelectFirst = u"音符を選んでください（クリック、Home、End、←、→）"_qs;

inline QString CodeOf(const std::vector<tonarik::CodeNote>& notes) {
  return QString::fromStdU16String(tonarik::ComposeEntries(notes, true, tonarik::NoLastPitch).text);
}

struct RollFixture {
  RecordingShellService shell;
  RecordingFileService files;
  RecordingAudioOutput audio;
  tonarik::MainWindow form{shell, files, audio};
  QPlainTextEdit& text = ControlNamed<QPlainTextEdit>(form, "Text1");
  PianoRollWindow* roll = nullptr;

  explicit RollFixture(const QString& code) {
    text.setPlainText(code);
    form.show();
    openRoll();
  }
  void trigger(const char* action) { ControlNamed<QAction>(form, action).trigger(); }
  void openRoll() {
    trigger("Roll");
    roll = form.findChild<PianoRollWindow*>(u"PianoRoll"_qs);
    QVERIFY(roll);
    roll->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(roll));
  }
  PianoRollView& view() { return roll->view(); }
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view(), static_cast<Qt::Key>(key), modifiers);
  }
  void cursorToEnd() { text.moveCursor(QTextCursor::End); }
  QString selected() const { return text.textCursor().selectedText(); }
  // The note the four lists show: rows of List1 and List2, -1 for none.
  void palette(int pitch, int length, int sharp = 0, int reg = 0) {
    auto& pitches = ControlNamed<QListWidget>(form, "List1");
    auto& lengths = ControlNamed<QListWidget>(form, "List2");
    pitches.clearSelection();
    lengths.clearSelection();
    if (pitch >= 0) pitches.item(pitch)->setSelected(true);
    if (length >= 0) lengths.item(length)->setSelected(true);
    ControlNamed<QComboBox>(form, "Combo1").setCurrentIndex(sharp);
    ControlNamed<QComboBox>(form, "Combo2").setCurrentIndex(reg);
  }
  QPoint centreOf(int entry) { return view().entryRect(entry).center(); }
  QString selectionSummary() {
    const auto [first, last] = form.codeDocument().selectedEntries();
    std::vector<tonarik::CodeNote> notes;
    for (int i = first; i <= last; ++i)
      notes.push_back(form.codeDocument().reading().entries[static_cast<std::size_t>(i)].note);
    return QString::fromStdU16String(tonarik::SelectionSummaryText(notes));
  }
};

}  // namespace tonarik::testing
