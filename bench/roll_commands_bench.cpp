// The roll's musician's commands in the middle of a code of 10,000 and
// 100,000 notes opened through 開く, with the roll and the typing guide
// open: a split (S), a join (J) and a digit key, each the whole command from
// the key's action to the last repaint, the touched note sounded into a
// recording output, against the floor: the same replacement of the text in
// a bare document holding the same paragraphs (opened_code_window.h). Each
// edit is undone off the clock.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <string_view>
#include <vector>

#include "code_document.h"
#include "entry_composer.h"
#include "entry_rewrite.h"
#include "note_editing.h"
#include "opened_code_window.h"
#include "piano_roll_window.h"
#include "sample_melody.h"
#include "window_benchmark_main.h"

namespace {

using tonarik::bench::OpenedWindow;
using tonarik::bench::SecondsSince;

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

QString CodeOf(const std::vector<tonarik::CodeNote>& melody) {
  return QString::fromStdU16String(tonarik::ComposeEntries(melody, true, tonarik::NoLastPitch).text);
}

// What each command does to the middle: the entries it replaces, the notes
// that take their place, and its action.
struct Command {
  int first, last;
  std::vector<tonarik::CodeNote> notes;
  const char* action;
};

Command CommandOf(std::string_view name, const std::vector<tonarik::CodeNote>& melody) {
  const int middle = static_cast<int>(melody.size()) / 2;
  const tonarik::CodeNote doNote = melody[static_cast<std::size_t>(middle)];
  if (name == "split") return {middle, middle, tonarik::SplitNote(doNote).value(), "rollSplit"};
  if (name == "join")
    return {middle, middle + 1, {tonarik::JoinNotes(tonarik::SplitNote(doNote).value()).value()}, "rollJoin"};
  const std::vector<tonarik::CodeNote> before(melody.begin(), melody.begin() + middle + 1);
  return {middle + 1, middle, {tonarik::NoteOfDigit(5, before, 0)}, "rollDigit5"};
}

// A join starts from the two halves a split made, off the clock.
void SplitForAJoin(OpenedWindow& window, QWidget& roll, int entry) {
  window.document().selectEntries(entry, entry);
  OpenedWindow::trigger(roll, "rollSplit");
}

void RollCommand(benchmark::State& state, std::string_view name) {
  const std::vector<tonarik::CodeNote> melody = MelodyOf(static_cast<int>(state.range(0)));
  OpenedWindow window(CodeOf(melody));
  OpenedWindow::trigger(window.form, "Roll");
  OpenedWindow::trigger(window.form, "Gid");
  auto& roll = *window.form.findChild<tonarik::PianoRollWindow*>(QStringLiteral("PianoRoll"));
  auto& action = *roll.findChild<QAction*>(QString::fromLatin1(CommandOf(name, melody).action));
  const Command command = CommandOf(name, melody);
  for (auto _ : state) {
    if (name == "join") SplitForAJoin(window, roll, command.first);
    // A digit goes in after the selected note; the others work on theirs.
    const int selected = command.last < command.first ? command.last : command.first;
    window.document().selectEntries(selected, name == "join" ? command.last : selected);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    action.trigger();
    QCoreApplication::processEvents();
    state.SetIterationTime(SecondsSince(start));
    window.undoAll();
  }
  state.counters["notes"] = static_cast<double>(melody.size());
}

void BareDocument(benchmark::State& state, std::string_view name) {
  const std::vector<tonarik::CodeNote> melody = MelodyOf(static_cast<int>(state.range(0)));
  OpenedWindow window(CodeOf(melody));
  const Command command = CommandOf(name, melody);
  if (name == "join") {
    OpenedWindow::trigger(window.form, "Roll");
    SplitForAJoin(window, *window.form.findChild<tonarik::PianoRollWindow*>(), command.first);
  }
  const QString code = window.document().codeText();
  const std::u16string_view view(reinterpret_cast<const char16_t*>(code.utf16()),
                                 static_cast<std::size_t>(code.size()));
  tonarik::bench::TimeInBareDocument(
      state, code,
      tonarik::RewriteEntries(view, window.document().reading().entries, command.first, command.last, command.notes));
  state.counters["notes"] = static_cast<double>(melody.size());
}

void BM_SplitInRoll(benchmark::State& state) { RollCommand(state, "split"); }
void BM_JoinInRoll(benchmark::State& state) { RollCommand(state, "join"); }
void BM_DigitInRoll(benchmark::State& state) { RollCommand(state, "digit"); }
void BM_SplitInBareDocument(benchmark::State& state) { BareDocument(state, "split"); }
void BM_JoinInBareDocument(benchmark::State& state) { BareDocument(state, "join"); }
void BM_DigitInBareDocument(benchmark::State& state) { BareDocument(state, "digit"); }

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SplitInRoll)->Apply(Sizes);
BENCHMARK(BM_SplitInBareDocument)->Apply(Sizes);
BENCHMARK(BM_JoinInRoll)->Apply(Sizes);
BENCHMARK(BM_JoinInBareDocument)->Apply(Sizes);
BENCHMARK(BM_DigitInRoll)->Apply(Sizes);
BENCHMARK(BM_DigitInBareDocument)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
