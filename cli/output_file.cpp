// The tool's output files: one row per kind, found by --to or by the extension.
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "atomic_file_writer.h"
#include "audio_file_output.h"
#include "code_file.h"
#include "code_reader.h"
#include "file_formats.h"
#include "score_formats.h"
#include "sheet_pdf_output.h"
#include "system_error_text.h"
#include "utf8.h"

namespace tonarik::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view CodeKindName = "txt";

// The bytes of an output made in memory, or why there are none.
using Bytes = Expected<std::string, std::string>;

std::optional<std::string> WriteCodeFile(const fs::path& path, const ConvertOptions&, std::span<const CodeNote> notes) {
  return WriteCodeFileAsRead(path,
                             [notes](const CodeNotesReader::NoteBlockHandler& onNotes) -> Expected<Done, std::string> {
                               onNotes(notes);
                               return Done{};
                             });
}

struct OutputKind {
  std::string name;                              // as --to takes it
  std::string shownName;                         // as --help shows it
  std::span<const std::string_view> extensions;  // lower case, with the dot
  bool binary = false;
  std::optional<ScoreFormat> score;
  // The kinds a writer of their own puts straight into a file (code, audio,
  // PDF).
  std::optional<std::string> (*toFile)(const fs::path&, const ConvertOptions&, std::span<const CodeNote>);
};

// The code file, every score format this build writes, every audio format,
// the printed sheet.
std::vector<OutputKind> OutputKinds() {
  std::vector<OutputKind> kinds{{std::string(CodeKindName), "コード", file_extensions::Text, false, {}, WriteCodeFile}};
  for (const auto& row : ScoreFormats)
    if (CanWriteScoreFormat(row.format))
      kinds.push_back({std::string(ScoreFormatToolName(row.format)), std::string(row.name), row.extensions,
                       IsBinaryScoreFormat(row.format), row.format, nullptr});
  for (const auto& row : AudioFormats)
    kinds.push_back({std::string(row.extensions.front().substr(1)),
                     std::string(row.name),
                     row.extensions,
                     true,
                     {},
                     WriteAudioOutput});
  kinds.push_back({"pdf", "着メロ譜 PDF", file_extensions::Pdf, true, {}, WriteSheetPdf});
  return kinds;
}

const std::vector<OutputKind>& KnownOutputKinds() {
  static const std::vector<OutputKind> kinds = OutputKinds();
  return kinds;
}

const OutputKind* KindNamed(const std::string& name) {
  for (const OutputKind& kind : KnownOutputKinds())
    if (kind.name == name) return &kind;
  return nullptr;
}

const OutputKind* KindOf(const ConvertOptions& options) {
  if (options.to) return KindNamed(*options.to);
  if (!options.output) return nullptr;
  const std::string extension = fs::path(*options.output).extension().string();
  for (const OutputKind& kind : KnownOutputKinds())
    for (std::string_view known : kind.extensions)
      if (extension.size() == known.size() && EndsWithIgnoringCase(extension, known)) return &kind;
  return nullptr;
}

// Byte for byte what the window's save writes for the same code, for
// standard output.
Bytes CodeFile(std::span<const CodeNote> notes) {
  Expected<std::string, std::string> bytes = ComposedCodeFileBytes(notes);
  if (!bytes) return bytes;
  if (auto allowed = CodeFileSizeAllowed(bytes->size()); !allowed) return Unexpected(allowed.error());
  return bytes;
}

Bytes ScoreFileBytes(ScoreFormat format, const ConvertOptions& options, std::span<const CodeNote> notes,
                     const std::string& name, std::ostream& err) {
  Expected<ScoreFile, std::string> score =
      WriteScore(format, notes, {options.tone.tempoBpm, MelodyTitle(options), options.tone.waveform});
  if (!score) return Unexpected(score.error());
  for (const std::u16string& line : score->report) err << name << ": " << ToUtf8(line) << '\n';
  return std::move(score->bytes);
}

// A file of a kind with a writer of its own, for standard output: the
// encoders seek back in what they write, so it is made in a folder of its
// own in the temporary folder first.
Bytes FileBytes(const ConvertOptions& options, std::span<const CodeNote> notes, const OutputKind& kind) {
  std::error_code error;
  const fs::path folder =
      fs::temp_directory_path(error) / ("tonarik-convert-" + std::to_string(std::random_device{}()));
  if (error || !fs::create_directory(folder, error)) return Unexpected(std::string("一時フォルダーを作れません"));
  const fs::path path = folder / ("out" + std::string(kind.extensions.front()));
  Bytes result = Unexpected(std::string());
  if (auto failed = kind.toFile(path, options, notes)) {
    result = Unexpected(*failed);
  } else {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    result = content.str();
  }
  fs::remove_all(folder, error);
  return result;
}

}  // namespace

// Straight to the disk a block at a time. One too large to be opened again
// is refused once its size is known, the old file kept: the rest is
// composed only to count its bytes for the message.
std::optional<std::string> WriteCodeFileAsRead(const fs::path& path, const CodeNotesSource& read) {
  Expected<Done, std::string> written = ReplaceWholeFileWith(path, [&](int fd) -> Expected<Done, std::string> {
    std::size_t total = 0;
    ComposedCodeFileWriter writer([&](std::string_view block) -> Expected<Done, std::string> {
      total += block.size();
      if (total > MaxCodeFileBytes) return Done{};
      if (const int error = WriteAll(fd, block)) return Unexpected(SystemErrorText(error));
      return Done{};
    });
    if (auto done = read([&](std::span<const CodeNote> notes) { writer.add(notes); }); !done)
      return Unexpected(done.error());
    Expected<std::size_t, std::string> made = writer.finish();
    if (!made) return Unexpected(made.error());
    if (auto allowed = CodeFileSizeAllowed(*made); !allowed) return Unexpected(allowed.error());
    return Done{};
  });
  if (!written) return written.error();
  return std::nullopt;
}

bool WritesCodeFile(const ConvertOptions& options) {
  const OutputKind* kind = KindOf(options);
  return kind && kind->name == CodeKindName && *options.output != StandardStream;
}

std::u16string MelodyTitle(const ConvertOptions& options) {
  if (options.title) return FromUtf8(*options.title).text;
  if (options.input == StandardStream) return u"tonarik";
  return FromUtf8(fs::path(options.input).stem().string()).text;
}

std::vector<std::string> OutputKindNameList() {
  std::vector<std::string> names;
  for (const OutputKind& kind : KnownOutputKinds()) names.push_back(kind.name);
  return names;
}

std::string OutputKindNames() {
  std::string names;
  for (const OutputKind& kind : KnownOutputKinds()) names += (names.empty() ? "" : "、") + kind.name;
  return names;
}

std::string OutputKindsText() {
  std::string text;
  for (const OutputKind& kind : KnownOutputKinds()) {
    std::string extensions;
    for (std::string_view extension : kind.extensions)
      extensions += (extensions.empty() ? "" : " ") + std::string(extension);
    text += (text.empty() ? "" : "、") + kind.shownName + "（" + extensions + "）";
  }
  return text;
}

std::string OutputExtension(const std::string& kindName) {
  const OutputKind* kind = KindNamed(kindName);
  return kind ? std::string(kind->extensions.front()) : std::string();
}

std::optional<std::string> UnknownOutputKind(const ConvertOptions& options) {
  if (!options.output || KindOf(options)) return std::nullopt;
  std::string known;
  for (const OutputKind& kind : KnownOutputKinds())
    for (std::string_view extension : kind.extensions) known += (known.empty() ? "" : ", ") + std::string(extension);
  return "書き出せる形式の名前ではありません（" + known + "。--to で形式を指定することもできます）";
}

std::optional<std::string> WriteOutput(const ConvertOptions& options, std::span<const CodeNote> notes,
                                       std::ostream& out, std::ostream& err) {
  const OutputKind* kind = KindOf(options);
  if (!kind) return UnknownOutputKind(options);
  const bool toStandardOutput = *options.output == StandardStream;
  if (toStandardOutput && kind->binary && options.standardOutputIsTerminal)
    return kind->shownName + " は文字ではないので端末には出しません（ファイルかパイプに向けてください）";
  try {
    const std::string name = toStandardOutput ? std::string("標準出力") : *options.output;
    if (kind->toFile && !toStandardOutput) return kind->toFile(fs::path(*options.output), options, notes);
    // The code is made in memory for standard output; the other kinds
    // with a writer of their own through a temporary file.
    Bytes bytes = kind->score                  ? ScoreFileBytes(*kind->score, options, notes, name, err)
                  : kind->name == CodeKindName ? CodeFile(notes)
                                               : FileBytes(options, notes, *kind);
    if (!bytes) return bytes.error();
    if (!toStandardOutput) {
      if (auto written = ReplaceWholeFile(fs::path(*options.output), *bytes); !written) return written.error();
      return std::nullopt;
    }
#ifdef _WIN32
    // The bytes as they are: no LF to CR LF on the way out.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return std::nullopt;
  } catch (const std::exception& error) {
    return ExceptionText(error);
  }
}

}  // namespace tonarik::cli
