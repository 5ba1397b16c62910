// Saving a long code text: the conversion to code page 932 alone, and the
// whole save (conversion, temporary file, flush, replace).
//
// --write_utf16le=PATH writes the same text as UTF-16LE to PATH and exits,
// so that other converters can be timed on exactly this input.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "code_file.h"
#include "file_service.h"
#include "sample_melody.h"

namespace {

constexpr std::int64_t Notes = 100'000;

// With a line break every sixteen notes, as a user might add them.
const std::u16string& CodeText() {
  static const std::u16string text = tonarik::bench::SampleCodeText(Notes, 16);
  return text;
}

void BM_CodeFileBytes(benchmark::State& state) {
  const auto& text = CodeText();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string bytes = tonarik::CodeFileBytes(text).value();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CodeFileBytes)->Unit(benchmark::kMillisecond);

// About 10 MB of text with `inserted` characters spread evenly through it:
// ones the code page lacks, or as many ordinary ones (ド) as the anchor
// measured in the same run. Each lacking character should cost no more
// than an ordinary one, its "?" included.
std::u16string LongCodeText(std::int64_t inserted, char16_t character) {
  std::u16string plain;
  while (plain.size() * sizeof(char16_t) < 10'000'000) plain += CodeText();
  if (inserted == 0) return plain;
  const std::u16string_view whole(plain);
  const std::size_t step = whole.size() / static_cast<std::size_t>(inserted + 1);
  std::u16string text;
  for (std::int64_t i = 0; i < inserted; ++i) {
    text += whole.substr(static_cast<std::size_t>(i) * step, step);
    text += character;
  }
  text += whole.substr(static_cast<std::size_t>(inserted) * step);
  return text;
}

void BM_CodeFileBytes10MB(benchmark::State& state) {
  const bool lacking = state.range(1) != 0;
  const std::u16string text = LongCodeText(state.range(0), lacking ? u'\u00E9' : u'ド');
  for (auto _ : state) {
    const std::string bytes = tonarik::CodeFileBytes(text).value();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["inserted"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CodeFileBytes10MB)
    ->ArgNames({"inserted", "lacking"})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_SaveCodeText(benchmark::State& state) {
  const auto& text = CodeText();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("code.txt"));
  const auto files = tonarik::MakeSystemFileService();
  for (auto _ : state) {
    const std::string bytes = tonarik::CodeFileBytes(text).value();
    const auto written = files->writeFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!written) {
      state.SkipWithError(written.error().toLocal8Bit().constData());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_SaveCodeText)->Unit(benchmark::kMillisecond);

int WriteUtf16le(const char* path) {
  const auto& text = CodeText();
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(text.size() * 2));
  for (const char16_t c : text) {
    bytes.append(static_cast<char>(c & 0xFF));
    bytes.append(static_cast<char>(c >> 8));
  }
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  constexpr std::string_view SampleFlag = "--write_utf16le=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.substr(0, SampleFlag.size()) == SampleFlag) return WriteUtf16le(argv[i] + SampleFlag.size());
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
