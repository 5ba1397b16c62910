// The piano roll on codes of 100, 1,000 and 10,000 notes (and 100,000 for
// painting): opening it, one semitone up on the note in the middle through
// the roll's command against the same text edit made directly in Text1 (in
// the same window, roll open, and in a bare text box), and painting one
// screen of the roll. Each edit is undone off the clock.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <chrono>
#include <memory>

#include "code_document.h"
#include "entry_rewrite.h"
#include "main_window.h"
#include "note_editing.h"
#include "piano_roll_view.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "sample_melody.h"
#include "window_benchmark_main.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The code on one line as the enter button leaves it, or with a line break
// after every `notesPerLine` notes.
QString CodeTextOf(int notes, int notesPerLine = 0) {
  return QString::fromStdU16String(tonarik::bench::SampleCodeText(notes, notesPerLine));
}

struct Window {
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow form{shell, files};
  QPlainTextEdit& text = *form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  tonarik::PianoRollWindow* roll = nullptr;

  explicit Window(int notes, int notesPerLine = 0) {
    form.codeDocument().edit(
        {}, [&](tonarik::CodeDocument::Edit& edit) { edit.replaceAll(CodeTextOf(notes, notesPerLine)); });
    form.codeDocument().textDocument().clearUndoRedoStacks();
    form.show();
    QCoreApplication::processEvents();
  }
  void openRoll() {
    form.findChild<QAction*>(QStringLiteral("Roll"))->trigger();
    roll = form.findChild<tonarik::PianoRollWindow*>(QStringLiteral("PianoRoll"));
    QCoreApplication::processEvents();
  }
  void undoAll() {
    while (text.document()->isUndoAvailable()) form.codeDocument().undo();
    QCoreApplication::processEvents();
  }
};

// The first 表示 > ピアノロール: the window made, laid out and painted.
void BM_OpenRoll(benchmark::State& state) {
  for (auto _ : state) {
    Window window(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    window.openRoll();
    window.roll->view().viewport()->repaint();
    state.SetIterationTime(SecondsSince(start));
  }
  state.counters["notes"] = static_cast<double>(state.range(0));
}

// The whole command: the key press through the roll's action, the rewrite,
// the text box's edit and everything that follows it (reading, the roll's
// layout and both repaints).
void BM_SemitoneUpInRoll(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  Window window(notes, static_cast<int>(state.range(1)));
  window.openRoll();
  auto* up = window.roll->findChild<QAction*>(QStringLiteral("rollSemitoneUp"));
  for (auto _ : state) {
    window.form.codeDocument().selectEntries(notes / 2, notes / 2);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    up->trigger();
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = notes;
}

// The anchor: the same replacement of the text typed into Text1 as one
// edit, in the same window with the roll open, so the reading and the roll
// follow it as they follow any edit. With `select`, the edited tokens are
// then selected in Text1 as the roll's command leaves them.
void SameEditInText1(benchmark::State& state, bool select) {
  const int notes = static_cast<int>(state.range(0));
  Window window(notes, static_cast<int>(state.range(1)));
  window.openRoll();
  const int middle = notes / 2;
  for (auto _ : state) {
    tonarik::CodeDocument& document = window.form.codeDocument();
    document.selectEntries(middle, middle);
    const QString code = window.text.document()->toRawText();
    const std::u16string_view view(reinterpret_cast<const char16_t*>(code.utf16()), code.size());
    const tonarik::CodeEntry& entry = document.reading().entries[static_cast<std::size_t>(middle)];
    const auto moved = tonarik::Transpose(std::span(&entry.note, 1), 1).value_or(std::vector{entry.note});
    const tonarik::TextReplacement edit =
        tonarik::RewriteEntries(view, document.reading().entries, middle, middle, moved);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    // Typed into Text1: an edit of the document through the text box's cursor.
    QTextCursor cursor = window.text.textCursor();
    document.edit({}, [&](tonarik::CodeDocument::Edit& typed) {
      typed.beginCursorWrites();
      cursor.setPosition(static_cast<int>(edit.position));
      cursor.setPosition(static_cast<int>(edit.position + edit.removed), QTextCursor::KeepAnchor);
      cursor.insertText(QString::fromStdU16String(edit.inserted));
    });
    if (select) {
      const tonarik::TextRange range = document.reading().entries[static_cast<std::size_t>(middle)].range;
      cursor.setPosition(static_cast<int>(range.first));
      cursor.setPosition(static_cast<int>(range.last) + 1, QTextCursor::KeepAnchor);
    }
    window.text.setTextCursor(cursor);
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = notes;
}

void BM_SameEditInText1(benchmark::State& state) { SameEditInText1(state, false); }
void BM_SameEditAndSelectionInText1(benchmark::State& state) { SameEditInText1(state, true); }

// The same text edit in a bare text box of the same size: what the toolkit
// costs with nothing of the program listening.
void BM_SameEditInBareTextBox(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  Window window(notes);
  QPlainTextEdit bare;
  bare.setPlainText(window.text.toPlainText());
  bare.resize(window.text.size());
  bare.show();
  const tonarik::CodeDocument& document = window.form.codeDocument();
  const QString code = window.text.document()->toRawText();
  const std::u16string_view view(reinterpret_cast<const char16_t*>(code.utf16()), code.size());
  const tonarik::CodeEntry& entry = document.reading().entries[static_cast<std::size_t>(notes / 2)];
  const auto moved = tonarik::Transpose(std::span(&entry.note, 1), 1).value_or(std::vector{entry.note});
  const tonarik::TextReplacement edit =
      tonarik::RewriteEntries(view, document.reading().entries, notes / 2, notes / 2, moved);
  for (auto _ : state) {
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    QTextCursor cursor(bare.document());
    cursor.setPosition(static_cast<int>(edit.position));
    cursor.setPosition(static_cast<int>(edit.position + edit.removed), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdU16String(edit.inserted));
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    while (bare.document()->isUndoAvailable()) bare.undo();
  }
  state.counters["notes"] = notes;
}

// One screen of the roll painted, scrolled to the middle of the melody.
void BM_PaintRollScreen(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  Window window(notes);
  window.openRoll();
  tonarik::PianoRollView& view = window.roll->view();
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    view.viewport()->repaint();
    state.SetIterationTime(SecondsSince(start));
  }
  state.counters["notes"] = notes;
  state.counters["width"] = view.viewport()->width();
}

BENCHMARK(BM_OpenRoll)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
// Arguments: notes, and notes per line (0: all on one line).
void EditSizes(benchmark::internal::Benchmark* bench) {
  bench->Args({100, 0})->Args({1000, 0})->Args({10000, 0})->Args({10000, 32});
  bench->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SemitoneUpInRoll)->Apply(EditSizes);
BENCHMARK(BM_SameEditInText1)->Apply(EditSizes);
BENCHMARK(BM_SameEditAndSelectionInText1)->Apply(EditSizes);
BENCHMARK(BM_SameEditInBareTextBox)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintRollScreen)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
