// Importing a MIDI file: reading it, choosing the track, taking its voice,
// fitting it to the phone and composing the code. The file is made here:
// 10,000 notes in 4 tracks (a melody, chords, a bass line and drums), 2,500
// each. `--write_midi=FILE` also writes it, so midicsv can be timed on the
// same bytes:
//   tonarik_midi_import_bench --write_midi=/tmp/import.mid
//   hyperfine 'midicsv /tmp/import.mid /dev/null'

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "entry_composer.h"
#include "melody_fitting.h"
#include "melody_import.h"
#include "midi_melody_choice.h"
#include "midi_reader.h"
#include "midi_test_files.h"
#include "note_composer.h"

namespace {

using namespace tonarik;
using midifile::Track;

constexpr int NotesPerTrack = 2'500;

std::string ImportFile() {
  static constexpr int Tune[] = {72, 74, 76, 77, 79, 77, 76, 74, 72, 71, 69, 71};
  Track melody;
  melody.name("Melody").tempo(0, 500'000).program(0, 0, 73);
  for (int i = 0; i < NotesPerTrack; ++i) melody.on(0, 0, Tune[i % 12]).off(i % 4 == 3 ? 240 : 120, 0, Tune[i % 12]);
  Track chords;
  chords.name("Chords").program(0, 1, 0);
  for (int i = 0; i < NotesPerTrack / 4 * 4; i += 4) {
    const int root = 48 + (i / 4) % 5 * 2;
    chords.on(0, 1, root).on(0, 1, root + 4).on(0, 1, root + 7).on(0, 1, root + 12);
    chords.off(480, 1, root).off(0, 1, root + 4).off(0, 1, root + 7).off(0, 1, root + 12);
  }
  Track bass;
  bass.name("Bass").program(0, 2, 33);
  for (int i = 0; i < NotesPerTrack; ++i) bass.on(0, 2, 36 + i % 8).off(180, 2, 36 + i % 8);
  Track drums;
  drums.name("Drums");
  for (int i = 0; i < NotesPerTrack; ++i) drums.on(0, 9, i % 2 == 0 ? 36 : 42).off(120, 9, i % 2 == 0 ? 36 : 42);
  return midifile::Song(1, 480, {melody.end(), chords.end(), bass.end(), drums.end()});
}

const std::string& File() {
  static const std::string bytes = ImportFile();
  return bytes;
}

void BM_ReadMidi(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadMidi(File()));
  state.counters["notes"] = NotesPerTrack * 4;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ReadMidi)->Unit(benchmark::kMillisecond);

void BM_ReadMidiAndTakeTheVoice(benchmark::State& state) {
  for (auto _ : state) {
    const MidiReading reading = ReadMidi(File());
    benchmark::DoNotOptimize(MidiTrackVoice(*reading, DefaultMidiTrack(*reading)));
  }
  state.counters["notes"] = NotesPerTrack * 4;
}
BENCHMARK(BM_ReadMidiAndTakeTheVoice)->Unit(benchmark::kMillisecond);

// The whole import, up to the code text the window appends.
void BM_ImportMidi(benchmark::State& state) {
  for (auto _ : state) {
    const auto melody = ImportMelody(File(), MelodyFormat::Midi, TakeProposed);
    benchmark::DoNotOptimize(ComposeEntries(melody->notes, true, NoLastPitch));
  }
  state.counters["notes"] = NotesPerTrack * 4;
}
BENCHMARK(BM_ImportMidi)->Unit(benchmark::kMillisecond);

// The choice among parts that all hold one pitch at once, as a file of
// many ";" parts can: linear in the parts.
void BM_ChooseAmongPartsInUnison(benchmark::State& state) {
  std::vector<MelodyPart> parts(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].number = static_cast<int>(i) + 1;
    parts[i].voice.notes = {{60, 0, 1}, {62, 1, 1}};
  }
  for (auto _ : state) benchmark::DoNotOptimize(DefaultPart(parts));
  state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_ChooseAmongPartsInUnison)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  constexpr std::string_view WriteFlag = "--write_midi=";
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, WriteFlag.size()) == WriteFlag) {
      const std::string path(arg.substr(WriteFlag.size()));
      std::ofstream out(path, std::ios::binary);
      out << File();
      if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
        return 1;
      }
      continue;
    }
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
