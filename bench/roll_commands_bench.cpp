// The roll's musician's commands in the middle of a code of 1,000 and 10,000
// notes loaded as 開く loads it (in paragraphs of bounded length), with the
// roll and the typing guide open: a split (S), a join (J) and a digit key,
// each the whole command from the key's action to the last repaint, against
// the floor: the same text replacement in a bare QTextDocument holding the
// same paragraphs, with nothing of the program listening. Each edit is
// undone off the clock.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <string_view>
#include <vector>

#include "code_document.h"
#include "code_paragraphs.h"
#include "entry_composer.h"
#include "entry_rewrite.h"
#include "main_window.h"
#include "note_editing.h"
#include "piano_roll_window.h"
#include "recording_services.h"
#include "sample_melody.h"
#include "window_benchmark_main.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sample melody with its middle made a 4分 ド and a 4分 レ after it, so
// that each command has the same work at every size.
std::vector<tonarik::CodeNote> MelodyOf(int notes) {
  const std::u16string code = tonarik::bench::SampleCodeText(notes);
  std::vector<tonarik::CodeNote> melody;
  for (const auto& entry : tonarik::ReadCode(code).entries) melody.push_back(entry.note);
  melody[static_cast<std::size_t>(notes / 2)] = tonarik::CodeNote{0, 0, 0, 0};
  melody[static_cast<std::size_t>(notes / 2 + 1)] = tonarik::CodeNote{1, 0, 0, 0};
  return melody;
}

struct Window {
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::testing::RecordingAudioOutput audio;
  tonarik::MainWindow form{shell, files, audio};
  QPlainTextEdit& text = *form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  tonarik::PianoRollWindow* roll = nullptr;

  explicit Window(const std::vector<tonarik::CodeNote>& melody) {
    const QString code = QString::fromStdU16String(tonarik::ComposeEntries(melody, true, tonarik::NoLastPitch).text);
    QTextCursor all(text.document());
    tonarik::CodeParagraphs::of(*text.document()).insertCode(all, code);
    text.document()->clearUndoRedoStacks();
    form.show();
    form.findChild<QAction*>(QStringLiteral("Roll"))->trigger();
    form.findChild<QAction*>(QStringLiteral("Gid"))->trigger();
    roll = form.findChild<tonarik::PianoRollWindow*>(QStringLiteral("PianoRoll"));
    roll->findChild<QAction*>(QStringLiteral("rollAudition"))->setChecked(false);
    QCoreApplication::processEvents();
  }
  void trigger(const char* name) { roll->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
  void undoAll() {
    while (text.document()->isUndoAvailable()) text.undo();
    QCoreApplication::processEvents();
  }
};

// What each command does to the middle: the entries it replaces, the notes
// that take their place, the selection it starts from and its action.
struct Command {
  int first, last;
  std::vector<tonarik::CodeNote> notes;
  const char* action;
};

Command CommandOf(const char* name, const std::vector<tonarik::CodeNote>& melody) {
  const int middle = static_cast<int>(melody.size()) / 2;
  const tonarik::CodeNote doNote = melody[static_cast<std::size_t>(middle)];
  if (std::string_view(name) == "split") return {middle, middle, tonarik::SplitNote(doNote).value(), "rollSplit"};
  if (std::string_view(name) == "join") {
    const std::vector<tonarik::CodeNote> parts = tonarik::SplitNote(doNote).value();
    return {middle, middle + 1, {tonarik::JoinNotes(parts).value()}, "rollJoin"};
  }
  const std::vector<tonarik::CodeNote> before(melody.begin(), melody.begin() + middle + 1);
  return {middle + 1, middle, {tonarik::NoteOfDigit(5, before, 0)}, "rollDigit5"};
}

void RollCommand(benchmark::State& state, const char* name) {
  const std::vector<tonarik::CodeNote> melody = MelodyOf(static_cast<int>(state.range(0)));
  Window window(melody);
  tonarik::CodeDocument& document = window.form.codeDocument();
  const Command command = CommandOf(name, melody);
  const bool join = std::string_view(name) == "join";
  for (auto _ : state) {
    // A join starts from the two halves a split made, off the clock.
    // A digit goes in after the selected note; the others work on it.
    const int selected = command.last < command.first ? command.first - 1 : command.first;
    document.selectEntries(selected, selected);
    if (join) {
      window.trigger("rollSplit");
      document.selectEntries(command.first, command.last);
    }
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    window.trigger(command.action);
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = static_cast<double>(melody.size());
}

// The floor: the same replacement in a bare document of the same
// paragraphs, laid out by nothing.
void BareDocument(benchmark::State& state, const char* name) {
  const std::vector<tonarik::CodeNote> melody = MelodyOf(static_cast<int>(state.range(0)));
  Window window(melody);
  tonarik::CodeDocument& document = window.form.codeDocument();
  Command command = CommandOf(name, melody);
  std::vector<tonarik::CodeEntry> entries = document.reading().entries;
  QString code = window.text.document()->toRawText();
  if (std::string_view(name) == "join") {
    // The text as the split left it, and its entries.
    window.form.codeDocument().selectEntries(command.first, command.first);
    window.trigger("rollSplit");
    QCoreApplication::processEvents();
    entries = document.reading().entries;
    code = window.text.document()->toRawText();
  }
  const std::u16string_view view(reinterpret_cast<const char16_t*>(code.utf16()), code.size());
  const tonarik::TextReplacement edit =
      tonarik::RewriteEntries(view, entries, command.first, command.last, command.notes);
  QTextDocument bare;
  QTextCursor(&bare).insertText(code);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTextCursor cursor(&bare);
    cursor.setPosition(static_cast<int>(edit.position));
    cursor.setPosition(static_cast<int>(edit.position + edit.removed), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdU16String(edit.inserted));
    state.SetIterationTime(SecondsSince(start));
    bare.undo();
  }
  state.counters["notes"] = static_cast<double>(melody.size());
}

void BM_SplitInRoll(benchmark::State& state) { RollCommand(state, "split"); }
void BM_JoinInRoll(benchmark::State& state) { RollCommand(state, "join"); }
void BM_DigitInRoll(benchmark::State& state) { RollCommand(state, "digit"); }
void BM_SplitInBareDocument(benchmark::State& state) { BareDocument(state, "split"); }
void BM_JoinInBareDocument(benchmark::State& state) { BareDocument(state, "join"); }
void BM_DigitInBareDocument(benchmark::State& state) { BareDocument(state, "digit"); }

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SplitInRoll)->Apply(Sizes);
BENCHMARK(BM_SplitInBareDocument)->Apply(Sizes);
BENCHMARK(BM_JoinInRoll)->Apply(Sizes);
BENCHMARK(BM_JoinInBareDocument)->Apply(Sizes);
BENCHMARK(BM_DigitInRoll)->Apply(Sizes);
BENCHMARK(BM_DigitInBareDocument)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
