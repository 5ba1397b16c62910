// The score writers at 1,000, 10,000 and 100,000 notes, each paired with
// the floor of any writer of the same bytes: what `cat` does with a file of
// the size written (read it, write it to a file), measured in the same run.
// A writer's time is the text made and written to a file; both write
// through stdio to a file in the temporary folder.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "code_note.h"
#include "score_formats.h"

namespace {

using namespace tonarik;

struct Writer {
  const char* name;
  ScoreFormat format;
};

constexpr std::array<Writer, 7> Writers = {{
    {"mid", ScoreFormat::Midi},
    {"musicxml", ScoreFormat::MusicXml},
    {"mxl", ScoreFormat::CompressedMusicXml},
    {"rtttl", ScoreFormat::Rtttl},
    {"imy", ScoreFormat::Imelody},
    {"mml", ScoreFormat::Mml},
    {"abc", ScoreFormat::Abc},
}};

// Every pitch, sharp, register and length in turn, a rest among them.
std::vector<CodeNote> Melody(std::int64_t count) {
  std::vector<CodeNote> notes;
  notes.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const auto pitch = static_cast<std::int16_t>((i / 2) % 8);
    const bool plain = pitch == 2 || pitch == 6 || pitch == 7;  // ミ, シ and the rest take no sharp
    notes.push_back({pitch, static_cast<std::int16_t>(plain ? 0 : i % 2),
                     static_cast<std::int16_t>(pitch == 7 ? 0 : i % 3), static_cast<std::int16_t>(i % 8)});
  }
  return notes;
}

std::filesystem::path Temporary(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("tonarik_score_writers_bench_") + name);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  return bytes;
}

void BM_Write(benchmark::State& state, Writer writer) {
  const std::vector<CodeNote> notes = Melody(state.range(0));
  const ScoreSettings settings{120, u"Bench", Waveform::Square};
  const auto out = Temporary(writer.name);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto file = WriteScore(writer.format, notes, settings);
    WriteFile(out, file->bytes);
    bytes = file->bytes.size();
  }
  std::filesystem::remove(out);
  state.counters["notes"] = static_cast<double>(state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes);
}

// cat FILE >OUT for the file the writer writes of the same notes.
void BM_CatFloor(benchmark::State& state, Writer writer) {
  const auto in = Temporary((std::string(writer.name) + ".in").c_str());
  const auto out = Temporary((std::string(writer.name) + ".out").c_str());
  WriteFile(in,
            WriteScore(writer.format, Melody(state.range(0)), ScoreSettings{120, u"Bench", Waveform::Square})->bytes);
  const auto bytes = std::filesystem::file_size(in);
  for (auto _ : state) WriteFile(out, ReadFile(in));
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  state.counters["notes"] = static_cast<double>(state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes);
}

const bool Registered = [] {
  for (const Writer& writer : Writers) {
    if (!CanWriteScoreFormat(writer.format)) continue;
    for (const auto& [name, run] : {std::pair{"BM_Write/", &BM_Write}, std::pair{"BM_CatFloor/", &BM_CatFloor}})
      benchmark::RegisterBenchmark((std::string(name) + writer.name).c_str(), run, writer)
          ->Arg(1'000)
          ->Arg(10'000)
          ->Arg(100'000)
          ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
