// Keeping the unsaved code of 100,000 notes, as the window does a second
// after an edit: the whole keep (the text read from the text box, made into
// the kept file's bytes, written through the atomic writer with its flush),
// its two halves apart, and, as the anchor, a save of the same text.
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "code_file.h"
#include "code_paragraphs.h"
#include "file_service.h"
#include "qt_text.h"
#include "sample_melody.h"
#include "state_folder.h"
#include "unsaved_code.h"
#include "whole_file_writer.h"
#include "window_benchmark_main.h"

namespace {

class FolderAt final : public tonarik::StateFolder {
 public:
  explicit FolderAt(QString folder) : m_folder(std::move(folder)) {}
  QString path() const override { return m_folder; }

 private:
  QString m_folder;
};

// A text box holding the sample code of `notes` notes, a line break every
// sixteen, as the window holds it.
void Fill(QPlainTextEdit& text, std::int64_t notes) {
  QTextCursor cursor(text.document());
  tonarik::CodeParagraphs::of(*text.document())
      .insertCode(cursor, tonarik::QtText(tonarik::bench::SampleCodeText(notes, 16)));
}

void BM_KeepUnsavedCode(benchmark::State& state) {
  QTemporaryDir folder;
  const FolderAt at(folder.path());
  QPlainTextEdit text;
  Fill(text, state.range(0));
  tonarik::UnsavedCode unsaved(text, at);
  for (auto _ : state) {
    state.PauseTiming();
    text.appendPlainText(QStringLiteral("1"));  // an edit, so that the keep writes
    state.ResumeTiming();
    if (auto failure = unsaved.keep()) state.SkipWithError(failure->toLocal8Bit().constData());
  }
  state.counters["notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_KeepUnsavedCode)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The half of the keep that needs the text box: the text and its bytes.
void BM_KeptCodeBytes(benchmark::State& state) {
  QPlainTextEdit text;
  Fill(text, state.range(0));
  for (auto _ : state) {
    const QByteArray bytes =
        tonarik::KeptCodeBytes({tonarik::CodeParagraphs::of(*text.document()).codeText(), QString()});
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.counters["notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_KeptCodeBytes)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The other half: the bytes through the atomic writer, flushed.
void BM_WriteKeptBytes(benchmark::State& state) {
  QPlainTextEdit text;
  Fill(text, state.range(0));
  const QByteArray bytes =
      tonarik::KeptCodeBytes({tonarik::CodeParagraphs::of(*text.document()).codeText(), QString()});
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("unsaved.txt"));
  for (auto _ : state)
    if (auto written = tonarik::WriteWholeFile(path, bytes); !written)
      state.SkipWithError(written.error().toLocal8Bit().constData());
  state.counters["notes"] = static_cast<double>(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteKeptBytes)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The anchor: 保存 of the same code, which the window does on its own thread.
void BM_SaveSameCode(benchmark::State& state) {
  const std::u16string text = tonarik::bench::SampleCodeText(state.range(0), 16);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("code.txt"));
  const auto files = tonarik::MakeSystemFileService();
  for (auto _ : state) {
    const std::string bytes = tonarik::CodeFileBytes(text).value();
    if (auto written = files->writeFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))); !written)
      state.SkipWithError(written.error().toLocal8Bit().constData());
  }
  state.counters["notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SaveSameCode)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tonarik::testing::RunWindowBenchmarks(argc, argv); }
