// One press of the enter button into a code text of 100, 1,000 and 10,000
// notes (and 300,000, 3 M characters, for the toolkit's share). The program's
// own work (composing the note and appending its pieces to the end of the
// text) is measured apart from what the text box does with the longer text:
// relaying out the changed paragraph, scrolling, painting. The anchor is a
// bare text box of the same size holding the same line as one paragraph,
// given the same pieces.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <memory>

#include "bare_text_box.h"
#include "code_document.h"
#include "main_window.h"
#include "note_choice.h"
#include "note_composer.h"
#include "recording_services.h"
#include "sample_melody.h"
#include "window_benchmark_main.h"

namespace {

using tonarik::ComposeNote;
using tonarik::NoteChoice;
using tonarik::NoteChoiceFromIndexes;

// The code text of a melody of `notes` notes, all on one line as the enter
// button leaves it: the paragraph the text box must lay out again grows.
QString CodeTextOf(int notes) { return QString::fromStdU16String(tonarik::bench::SampleCodeText(notes)); }

// ソ 8分 in the middle register: after the first press every press repeats
// the pitch, so it appends three pieces (separator, pitch, length).
const NoteChoice PressedNote = NoteChoiceFromIndexes(4, 0, 0, 2);

// The text as 開く puts it in: its long line in paragraphs of bounded length.
void FillAsOpened(tonarik::CodeDocument& document, const QString& code) {
  document.edit({}, [&](tonarik::CodeDocument::Edit& edit) { edit.replaceAll(code); });
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Composing and appending as a press does, into a code document that no
// text box shows. The press is undone after each one, off the clock, so the
// text keeps its length.
struct BareDocument {
  tonarik::CodeDocument document;

  explicit BareDocument(int notes) { FillAsOpened(document, CodeTextOf(notes)); }
  // One press's own work, in seconds.
  double press() {
    const int charactersBefore = document.textDocument().characterCount();
    const auto start = std::chrono::steady_clock::now();
    const auto entry = ComposeNote(PressedNote, 1, document.isEmpty(), document.lastPitch());
    QString code;
    for (const auto& piece : entry.pieces) code += QString::fromStdU16String(piece);
    document.edit({}, [&](tonarik::CodeDocument::Edit& edit) {
      edit.append(code);
      edit.setLastPitch(entry.lastPitch);
    });
    const double seconds = SecondsSince(start);
    while (document.textDocument().characterCount() > charactersBefore && document.textDocument().isUndoAvailable())
      document.undo();
    return seconds;
  }
};

void BM_PressOwnWork(benchmark::State& state) {
  BareDocument bare(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(bare.press());
  state.counters["chars"] = bare.document.textDocument().characterCount() - 1;
}

struct ShownWindow {
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window{shell, files};
  QPlainTextEdit& text = *window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  QPushButton& enter = *window.findChild<QPushButton*>(QStringLiteral("Command1"));

  explicit ShownWindow(int notes) {
    window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(PressedNote.pitchIndex);
    window.findChild<QListWidget*>(QStringLiteral("List2"))->setCurrentRow(PressedNote.lengthIndex);
    FillAsOpened(window.codeDocument(), CodeTextOf(notes));
    window.show();
    QCoreApplication::processEvents();
  }

  void undoPress(int charactersBefore) {
    while (text.document()->characterCount() > charactersBefore && text.document()->isUndoAvailable())
      window.codeDocument().undo();
    QCoreApplication::processEvents();
  }
};

// The whole press through the window: the program's own work plus the text
// box relaying out the paragraph that grew, moving the caret and scrolling.
void BM_PressCommand1(benchmark::State& state) {
  ShownWindow shown(static_cast<int>(state.range(0)));
  const int charactersBefore = shown.text.document()->characterCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shown.enter.click();
    state.SetIterationTime(SecondsSince(start));
    shown.undoPress(charactersBefore);
  }
  state.counters["chars"] = charactersBefore - 1;
}

// The toolkit's share of a press: the whole press through the window less
// the program's own work, taken as the mean of presses into a bare document
// of the same length.
void BM_PressToolkitShare(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  BareDocument bare(notes);
  constexpr int OwnWorkSamples = 200;
  double ownWork = 0;
  for (int i = 0; i < OwnWorkSamples; ++i) ownWork += bare.press();
  ownWork /= OwnWorkSamples;

  ShownWindow shown(notes);
  const int charactersBefore = shown.text.document()->characterCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shown.enter.click();
    state.SetIterationTime(std::max(0.0, SecondsSince(start) - ownWork));
    shown.undoPress(charactersBefore);
  }
  state.counters["chars"] = charactersBefore - 1;
  state.counters["own_us"] = ownWork * 1e6;
}

// The anchor: a bare text box of Text1's size and wrapping, the line as one
// paragraph, the same pieces appended at its end as one edit, the caret
// moved after them and kept in view.
void BM_PressBareTextBox(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  QPlainTextEdit text;
  tonarik::bench::ShapeLikeText1(text);
  text.setPlainText(CodeTextOf(notes));
  text.show();
  QCoreApplication::processEvents();
  std::int32_t lastPitch = tonarik::NoLastPitch;
  const auto pieces = ComposeNote(PressedNote, 1, false, lastPitch).pieces;
  const int charactersBefore = text.document()->characterCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTextCursor end(text.document());
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    for (const auto& piece : pieces) end.insertText(QString::fromStdU16String(piece));
    end.endEditBlock();
    text.setTextCursor(end);
    text.ensureCursorVisible();
    state.SetIterationTime(SecondsSince(start));
    while (text.document()->characterCount() > charactersBefore && text.document()->isUndoAvailable()) text.undo();
    QCoreApplication::processEvents();
  }
  state.counters["chars"] = charactersBefore - 1;
}

// Presses one after another, none undone: every few hundred the last
// paragraph passes the bound and is cut. The slowest press is a counter of
// its own, next to the mean.
void BM_PressesInARow(benchmark::State& state) {
  ShownWindow shown(static_cast<int>(state.range(0)));
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shown.enter.click();
    const double seconds = SecondsSince(start);
    slowest = std::max(slowest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["chars"] = shown.text.document()->characterCount() - 1;
  state.counters["slowest_us"] = slowest * 1e6;
}

// As above, and then the text box painted, as the user would see it.
void BM_PressCommand1AndPaint(benchmark::State& state) {
  ShownWindow shown(static_cast<int>(state.range(0)));
  const int charactersBefore = shown.text.document()->characterCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shown.enter.click();
    QCoreApplication::processEvents();
    shown.text.viewport()->repaint();
    state.SetIterationTime(SecondsSince(start));
    shown.undoPress(charactersBefore);
  }
  state.counters["chars"] = charactersBefore - 1;
}

BENCHMARK(BM_PressOwnWork)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressCommand1)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The window's press and its bare text box anchor, up to a line long
// enough that a text box laying it out whole would freeze.
void UpToAFrozenLine(benchmark::internal::Benchmark* bench) {
  for (const int notes : {100, 1000, 10000, 300000}) bench->Arg(notes);
}
BENCHMARK(BM_PressToolkitShare)->Apply(UpToAFrozenLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressBareTextBox)->Apply(UpToAFrozenLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressesInARow)->Arg(300000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressCommand1AndPaint)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
