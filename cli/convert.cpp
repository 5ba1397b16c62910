// The actions of tonarik-convert on the notes read from its input.
#include "convert.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "atomic_file_writer.h"
#include "code_input.h"
#include "decimal_text.h"
#include "entry_composer.h"
#include "key_presses.h"
#include "melody_input.h"
#include "note_composer.h"
#include "note_tables.h"
#include "output_file.h"
#include "system_error_text.h"
#include "utf8.h"

namespace tonarik::cli {
namespace {

constexpr std::string_view ToolName = "tonarik-convert";

void ReportFailure(std::ostream& err, const std::string& name, const std::string& reason) {
  err << ToolName << ": " << EscapedName(name) << ": " << reason << '\n';
}

constexpr std::u16string_view TotalLead = u"合計 ";
constexpr std::u16string_view TotalUnit = u" 回";

// "ファ 高音域 #あり 16分", "休 全".
std::u16string NoteLine(const CodeNote& note) {
  std::u16string text(EntryText(PitchTable, note.pitchIndex));
  if (note.pitchIndex != PitchRest) {
    text += u' ';
    text += EntryText(RegisterTable, note.registerIndex);
    text += u' ';
    text += EntryText(SharpTable, note.sharpIndex);
  }
  text += u' ';
  text += EntryText(LengthTable, note.lengthIndex);
  return text;
}

bool SameFile(const std::string& input, const std::string& output) {
  std::error_code error;
  return input != "-" && std::filesystem::equivalent(input, output, error);
}

// Rewriting the file that was read would drop for good what could not be
// read; that is never done in passing.
std::optional<std::string> SameFileRefusal(const ConvertOptions& options, std::span<const CodeProblem> problems) {
  if (!options.output || problems.empty() || !SameFile(options.input, *options.output)) return std::nullopt;
  return "読めない部分が " + std::to_string(problems.size()) +
         " か所ある入力そのものには書き出しません（書き出すとその部分が消えます。一覧は --check）";
}

void ReportProblems(const ConvertOptions& options, const std::string& name, std::span<const CodeProblem> problems,
                    std::ostream& out, std::ostream& err) {
  if (options.check) WriteProblemListing(out, name, problems);
  // Without --check the other outputs still come from what could be read,
  // but the skipped parts are never passed over in silence.
  if (!options.check && !problems.empty()) {
    ReportFailure(
        err, name,
        "問題が " + std::to_string(problems.size()) + " か所あり、読めたところだけを使いました（一覧は --check）");
  }
}

// A write in place of the input or the output, killed half way, left the
// file partial and its old content in a hidden copy: the user hears where.
void TellOfLeftOldContents(const ConvertOptions& options, std::ostream& err) {
  std::vector<std::string> files;
  if (options.input != StandardStream) files.push_back(options.input);
  if (options.output && *options.output != StandardStream && !SameFile(options.input, *options.output))
    files.push_back(*options.output);
  for (const std::string& file : files)
    for (const std::filesystem::path& copy : LeftOldContents(file))
      ReportFailure(err, file, "前回の書き込みが途中で止まり、元の内容が " + copy.string() + " に残っています");
}

// The status, or a failure when standard output could not take what went there.
int Flushed(int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (!out) {
    ReportFailure(err, "標準出力", "書き込めませんでした");
    return Failure;
  }
  return status;
}

// A code file read into nothing but a code file: each block of notes is
// composed and written as it is read, so neither the text nor its notes are
// held whole. The rest of the outputs need the notes whole.
bool StreamsCodeFile(const ConvertOptions& options) {
  return options.output && !options.check && !options.notes && !options.keys && !options.code &&
         WritesCodeFile(options);
}

// What RunConvert does for StreamsCodeFile, from `bytes` and what `more`
// reads of `stream`: the problems are known only once the file is written,
// and a refusal then keeps the old file, as a failure of the input does.
int ConvertCodeToCodeFile(const ConvertOptions& options, const std::string& name, std::string bytes,
                          const MoreBytes& more, const InputStream& stream, const EncodingChoice& choice,
                          std::ostream& out, std::ostream& err) {
  std::optional<std::string> readFailure;
  const std::optional<std::string> failed = WriteCodeFileAsRead(
      *options.output, [&](const CodeNotesReader::NoteBlockHandler& onNotes) -> Expected<Done, std::string> {
        try {
          CodeNotesReader reader(onNotes);
          readFailure = ReadCodeText(std::move(bytes), more, choice, reader);
          // The input failing part way (read error, grown past the limit).
          if (!readFailure) readFailure = stream.failure();
          if (readFailure) return Unexpected(*readFailure);
          const std::vector<CodeProblem> problems = reader.finish();
          if (auto refused = SameFileRefusal(options, problems)) return Unexpected(*refused);
          ReportProblems(options, name, problems, out, err);
          return Done{};
        } catch (const std::exception& error) {
          // Out of memory while reading: said of the input, and nothing written.
          readFailure = ExceptionText(error);
          return Unexpected(*readFailure);
        }
      });
  if (readFailure) {
    ReportFailure(err, name, *readFailure);
    return Failure;
  }
  if (failed) {
    ReportFailure(err, *options.output, *failed);
    return Failure;
  }
  return Flushed(Success, out, err);
}

// Reads the rest of `stream` into `bytes`; false when it fails part way.
bool ReadTheRest(InputStream& stream, std::string& bytes) {
  // A file's known size taken at once, so the bytes are never copied as they grow.
  bytes.reserve(static_cast<std::size_t>(stream.expectedSize()) + 1);
  while (stream.readInto(bytes)) {
  }
  return !stream.failure();
}

// The outputs asked for, of the notes read and the problems of a code file.
int WriteAskedOutputs(const ConvertOptions& options, const std::vector<CodeNote>& notes,
                      std::span<const CodeProblem> problems, std::ostream& out, std::ostream& err) {
  if (const auto refused = SameFileRefusal(options, problems)) {
    ReportFailure(err, *options.output, *refused);
    return Failure;
  }
  ReportProblems(options, InputName(options.input), problems, out, err);
  if (options.notes) out << NotesListing(notes);
  if (options.keys) out << KeysListing(notes);
  if (options.code) {
    const std::u16string code = ComposeEntries(notes, true, NoLastPitch).text;
    if (!code.empty()) out << ToUtf8(code) << '\n';
  }
  int status = options.check && !problems.empty() ? ProblemsFound : Success;
  if (options.output) {
    if (const auto failed = WriteOutput(options, notes, out, err)) {
      ReportFailure(err, *options.output == StandardStream ? std::string("標準出力") : *options.output, *failed);
      status = Failure;
    }
  }
  return Flushed(status, out, err);
}

// A melody file: its notes, and a score or an audio file of them at the
// melody's own tempo, as the window plays it, unless --tempo says otherwise.
int ConvertMelody(const ConvertOptions& options, MelodyFormat format, const std::string& bytes, std::ostream& out,
                  std::ostream& err) {
  auto melody = ImportInputMelody(options, format, bytes, err);
  if (!melody) return Failure;
  ConvertOptions effective = options;
  effective.tone.tempoBpm = options.tempoBpm.value_or(melody->tempoBpm);
  return WriteAskedOutputs(effective, melody->notes, {}, out, err);
}

// A code file read whole: its notes and problems.
int ConvertCode(const ConvertOptions& options, std::string bytes, const EncodingChoice& choice, std::ostream& out,
                std::ostream& err) {
  std::vector<CodeNote> notes;
  CodeNotesReader reader([&](std::span<const CodeNote> read) { notes.insert(notes.end(), read.begin(), read.end()); });
  // The bytes go to the reading, and are let go once read.
  if (const auto failed = ReadCodeText(std::move(bytes), MoreBytes(), choice, reader)) {
    ReportFailure(err, InputName(options.input), *failed);
    return Failure;
  }
  const std::vector<CodeProblem> problems = reader.finish();
  ConvertOptions effective = options;
  effective.tone.tempoBpm = options.tempoBpm.value_or(DefaultTempoBpm);
  return WriteAskedOutputs(effective, notes, problems, out, err);
}

// -O's folder, made with the folders above it when it is not there yet:
// 0, or the errno value of the failure.
int MadeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return 0;
  if (std::filesystem::exists(folder, error)) return ENOTDIR;
  std::error_code ignored;
  if (std::filesystem::create_directories(folder, error) || std::filesystem::is_directory(folder, ignored)) return 0;
  // As an errno value where the library knows one (every POSIX code, the
  // usual Windows ones); else the most likely reason.
  const std::error_condition condition = error.default_error_condition();
  return condition.category() == std::generic_category() && condition.value() != 0 ? condition.value() : EACCES;
}

}  // namespace

std::string NotesListing(std::span<const CodeNote> notes) {
  std::u16string text;
  for (const CodeNote& note : notes) {
    text += NoteLine(note);
    text += u'\n';
  }
  return ToUtf8(text);
}

std::string KeysListing(std::span<const CodeNote> notes) {
  const std::vector<EntryPresses> presses = EntryPressesOf(notes);
  std::u16string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    text += NoteLine(notes[i]);
    text += u'\t';
    text += CompactPresses(presses[i].presses);
    text += u'\n';
  }
  text += TotalLead;
  text += DecimalText(TotalPresses(presses));
  text += TotalUnit;
  text += u'\n';
  return ToUtf8(text);
}

void WriteProblemListing(std::ostream& out, const std::string& name, std::span<const CodeProblem> problems) {
  std::string line;
  for (const CodeProblem& problem : problems) {
    line = name;
    line += ':';
    line += std::to_string(problem.line);
    line += ':';
    line += std::to_string(problem.column);
    line += ": ";
    line += ToUtf8(problem.message);
    line += '\n';
    // Standard output that took no more (a closed pipe) is told of once, after.
    if (!(out << line)) return;
  }
}

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  // Settled before anything is read, so a wrong name costs nothing.
  if (const auto unknown = UnknownOutputKind(options)) {
    ReportFailure(err, *options.output, *unknown);
    return Failure;
  }
  TellOfLeftOldContents(options, err);

  const std::string name = InputName(options.input);
  // A file whose name tells its format is refused at once when too large;
  // any other once its first block has told it.
  const std::optional<InputFormat> named = NamedInputFormat(options);
  InputStream stream(options.input,
                     named ? InputByteLimit(options, *named) : std::numeric_limits<std::uintmax_t>::max());
  // The first block tells the format and holds any byte-order mark.
  std::string bytes;
  stream.readInto(bytes);
  if (stream.failure()) {
    ReportFailure(err, name, *stream.failure());
    return Failure;
  }
  const Expected<InputFormat, std::u16string> format = InputFormatOf(options, bytes);
  // A file that no reader takes is too large first, as for a code file.
  stream.limitTo(InputByteLimit(options, format ? *format : CodeInput));
  if (stream.failure()) {
    ReportFailure(err, name, *stream.failure());
    return Failure;
  }
  if (!format) {
    ReportFailure(err, name, ToUtf8(format.error()));
    return Failure;
  }
  // A code in a given encoding into a code file of another name is read a
  // block at a time as it is written, a recording in a file as it is
  // analysed; anything else is read whole first.
  const bool streamsInput = StreamsCodeFile(options) && options.inputEncoding &&
                            !SameFile(options.input, *options.output) && format->isCode();
  if (!streamsInput && !RecordingReadFromFile(options, *format) && !ReadTheRest(stream, bytes)) {
    ReportFailure(err, name, *stream.failure());
    return Failure;
  }
  if (options.list) return Flushed(ListInputChoices(options, *format, bytes, out, err) ? Success : Failure, out, err);
  if (!format->isCode()) return ConvertMelody(options, *format->melody, bytes, out, err);
  const EncodingChoice choice = CodeTextEncoding(bytes, options.inputEncoding);
  if (choice.fromContent)
    ReportFailure(err, name, "コードページ 932 ではなく UTF-8 として読みました（--input-encoding で変えられます）");
  if (StreamsCodeFile(options)) {
    const MoreBytes more =
        streamsInput ? MoreBytes([&](std::string& bytes) { return stream.readInto(bytes); }) : MoreBytes();
    return ConvertCodeToCodeFile(options, name, std::move(bytes), more, stream, choice, out, err);
  }
  return ConvertCode(options, std::move(bytes), choice, out, err);
}

int RunConvertAll(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.outputDir) {
    int worst = Success;
    for (const std::string& input : options.inputs) {
      ConvertOptions one = options;
      one.input = input;
      worst = std::max(worst, RunConvert(one, out, err));
    }
    return worst;
  }
  namespace fs = std::filesystem;
  const fs::path folder(*options.outputDir);
  if (const int failed = MadeFolder(folder)) {
    ReportFailure(err, *options.outputDir, SystemErrorText(failed));
    return Failure;
  }
  const std::string extension = OutputExtension(options.to.value_or(std::string()));
  int worst = Success;
  int written = 0;
  int failed = 0;
  std::map<fs::path, std::string> outputs;  // each output of this run, and its input
  for (const std::string& input : options.inputs) {
    ConvertOptions one = options;
    one.input = input;
    const std::string stem = input == StandardStream ? std::string("tonarik") : fs::path(input).stem().string();
    one.output = (folder / (stem + extension)).string();
    int status = Failure;
    // Two inputs of one name would give one output, the second over the first.
    if (const auto earlier = outputs.find(fs::path(*one.output)); earlier != outputs.end()) {
      ReportFailure(err, *one.output, "この実行で " + earlier->second + " から書き出したばかりなので上書きしません");
    } else {
      outputs.emplace(fs::path(*one.output), input);
      status = RunConvert(one, out, err);
    }
    worst = std::max(worst, status);
    status == Failure ? ++failed : ++written;
  }
  err << ToolName << ": " << written << " 個を書き出し、" << failed << " 個は失敗しました\n";
  return worst;
}

}  // namespace tonarik::cli
