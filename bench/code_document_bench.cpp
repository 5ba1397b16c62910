// The code document's edits and the views that follow them, on codes of
// 10,000 and 100,000 notes loaded as a user loads them (by 開く, the long
// line in paragraphs):
// - one semitone up on the note in the middle through the piano roll's
//   command, with the roll and the typing guide open: the whole command with
//   events processed (so the views follow and paint), and its own work
//   without the painting, against the same replacement of the text made in
//   a bare QTextDocument holding the same paragraphs (the floor), and in a
//   bare text box of Text1's size showing one, painted;
// - 入力ガイド opened, against a bare keypad window;
// - a press of the enter button with the guide open, against one with it
//   closed.
// Each edit is undone off the clock.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <memory>

#include "bare_text_box.h"
#include "code_document.h"
#include "code_file.h"
#include "code_paragraphs.h"
#include "entry_rewrite.h"
#include "keypad_widget.h"
#include "main_window.h"
#include "note_choice.h"
#include "note_editing.h"
#include "opened_code_window.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "sample_melody.h"
#include "typing_guide.h"
#include "window_benchmark_main.h"

namespace {

using tonarik::bench::OpenedWindow;
using tonarik::bench::SecondsSince;

QString CodeTextOf(int notes) { return QString::fromStdU16String(tonarik::bench::SampleCodeText(notes)); }

// The replacement one semitone up on entry `entry` makes, as the roll's
// command composes it.
tonarik::TextReplacement SemitoneUp(const tonarik::CodeDocument& document, int entry) {
  const QString code = document.codeText();
  const std::u16string_view view(reinterpret_cast<const char16_t*>(code.utf16()),
                                 static_cast<std::size_t>(code.size()));
  const tonarik::CodeEntry& at = document.reading().entries[static_cast<std::size_t>(entry)];
  const auto moved = tonarik::Transpose(std::span(&at.note, 1), 1).value_or(std::vector{at.note});
  return tonarik::RewriteEntries(view, document.reading().entries, entry, entry, moved);
}

// The command, the roll and the guide open: with `painted`, the events
// processed on the clock, so that the three windows paint; else only its own
// work (the edit and every view following it), the painting after the clock.
void SemitoneUpInRoll(benchmark::State& state, bool painted) {
  const int notes = static_cast<int>(state.range(0));
  OpenedWindow window(CodeTextOf(notes));
  OpenedWindow::trigger(window.form, "Roll");
  OpenedWindow::trigger(window.form, "Gid");
  auto* roll = window.form.findChild<tonarik::PianoRollWindow*>(QStringLiteral("PianoRoll"));
  auto* up = roll->findChild<QAction*>(QStringLiteral("rollSemitoneUp"));
  for (auto _ : state) {
    window.document().selectEntries(notes / 2, notes / 2);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    up->trigger();
    if (painted) QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = notes;
}

void BM_SemitoneUpCommand(benchmark::State& state) { SemitoneUpInRoll(state, true); }
void BM_SemitoneUpOwnWork(benchmark::State& state) { SemitoneUpInRoll(state, false); }

// The floor: the same replacement in a bare QTextDocument holding the same
// paragraphs, with the layout a plain text box gives it.
void BM_SemitoneUpBareDocument(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  OpenedWindow window(CodeTextOf(notes));
  tonarik::bench::TimeInBareDocument(state, window.document().codeText(), SemitoneUp(window.document(), notes / 2));
  state.counters["notes"] = notes;
}

// The same replacement in a bare text box of Text1's size showing such a
// document: what the toolkit costs to lay out and paint it.
void BM_SemitoneUpBareTextBox(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  OpenedWindow window(CodeTextOf(notes));
  const tonarik::TextReplacement edit = SemitoneUp(window.document(), notes / 2);
  QPlainTextEdit text;
  tonarik::bench::ShapeLikeText1(text);
  tonarik::CodeParagraphs& paragraphs = tonarik::CodeParagraphs::of(*text.document());
  {
    QTextCursor all(text.document());
    all.beginEditBlock();
    paragraphs.insertCode(all, window.document().codeText());
    all.endEditBlock();
  }
  text.document()->clearUndoRedoStacks();
  const int from = paragraphs.position(edit.position);
  const int to = paragraphs.endPosition(edit.position + edit.removed);
  QTextCursor shown(text.document());
  shown.setPosition(from);
  text.setTextCursor(shown);
  text.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTextCursor cursor(text.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdU16String(edit.inserted));
    text.setTextCursor(cursor);
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    text.document()->undo();
    QCoreApplication::processEvents();
  }
  state.counters["notes"] = notes;
}

// The first 入力ガイド: the window made, laid out and shown.
void BM_OpenGuide(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    OpenedWindow window(CodeTextOf(notes));
    const auto start = std::chrono::steady_clock::now();
    OpenedWindow::trigger(window.form, "Gid");
    state.SetIterationTime(SecondsSince(start));
  }
  state.counters["notes"] = notes;
}

// The anchor: a bare window holding a keypad, shown.
void BM_OpenBareKeypadWindow(benchmark::State& state) {
  for (auto _ : state) {
    QWidget window;
    auto* keypad = new tonarik::KeypadWidget(&window);
    keypad->resize(240, 320);
    const auto start = std::chrono::steady_clock::now();
    window.show();
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
  }
}

// ソ 8分, as the press benchmark enters it.
const tonarik::NoteChoice PressedNote = tonarik::NoteChoiceFromIndexes(4, 0, 0, 2);

void Press(benchmark::State& state, bool guideOpen) {
  const int notes = static_cast<int>(state.range(0));
  OpenedWindow window(CodeTextOf(notes));
  if (guideOpen) OpenedWindow::trigger(window.form, "Gid");
  window.form.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(PressedNote.pitchIndex);
  window.form.findChild<QListWidget*>(QStringLiteral("List2"))->setCurrentRow(PressedNote.lengthIndex);
  auto* enter = window.form.findChild<QPushButton*>(QStringLiteral("Command1"));
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    enter->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = notes;
}

void BM_PressGuideClosed(benchmark::State& state) { Press(state, false); }
void BM_PressGuideOpen(benchmark::State& state) { Press(state, true); }

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SemitoneUpCommand)->Apply(Sizes);
BENCHMARK(BM_SemitoneUpOwnWork)->Apply(Sizes);
BENCHMARK(BM_SemitoneUpBareDocument)->Apply(Sizes);
BENCHMARK(BM_SemitoneUpBareTextBox)->Apply(Sizes);
BENCHMARK(BM_OpenGuide)->Apply(Sizes)->Iterations(20);
BENCHMARK(BM_OpenBareKeypadWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressGuideClosed)->Apply(Sizes);
BENCHMARK(BM_PressGuideOpen)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
