#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "note_choice.h"
#include "note_composer.h"

namespace {

using tonarik::ComposeNote;
using tonarik::NoteChoice;

void BM_ComposeOnePress(benchmark::State& state) {
  const NoteChoice choice = tonarik::noteChoiceFromIndexes(3, 1, 2, 3);
  for (auto _ : state) benchmark::DoNotOptimize(ComposeNote(choice, tonarik::AutoResetOn, false, 3));
}
BENCHMARK(BM_ComposeOnePress);

// A melody that walks through every pitch, length and register, so that
// separators, rests and press counts all occur.
void BM_ComposeMelodyIntoOneText(benchmark::State& state) {
  const auto presses = state.range(0);
  for (auto _ : state) {
    std::u16string text;
    std::int32_t lastPitch = tonarik::NoLastPitch;
    for (std::int64_t i = 0; i < presses; ++i) {
      const auto pitch = static_cast<std::int16_t>((i / 2) % 8);
      const auto choice = tonarik::noteChoiceFromIndexes(pitch, static_cast<std::int16_t>(i % 2),
                                                         static_cast<std::int16_t>(i % 3),
                                                         static_cast<std::int16_t>(i % 8));
      const auto entry = ComposeNote(choice, tonarik::AutoResetOn, text.empty(), lastPitch);
      for (const auto& piece : entry.pieces) text += piece;
      lastPitch = entry.lastPitch;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * presses);
}
BENCHMARK(BM_ComposeMelodyIntoOneText)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
