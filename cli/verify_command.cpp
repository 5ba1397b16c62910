// Comparing a recording of the phone's playing with a code file.
#include "verify_command.h"

#include <cmath>
#include <string>

#include "audio_file.h"
#include "code_input.h"
#include "code_reader.h"
#include "convert.h"
#include "playing_comparison.h"
#include "playing_report.h"
#include "recorded_melody.h"
#include "utf8.h"

namespace tonarik::cli {
namespace {

constexpr const char* ToolName = "tonarik-convert: ";
constexpr const char* TempoLead = "電話機のテンポは約 ";
constexpr const char* TempoEnd = "（1 分間の四分音符の数）と推定しました";

// The whole of `input`, or nothing after reporting why.
std::optional<std::string> WholeInput(const std::string& input, std::uintmax_t maxBytes, std::ostream& err) {
  InputStream stream(input, maxBytes);
  std::string bytes;
  while (stream.readInto(bytes)) {
  }
  if (!stream.failure()) return bytes;
  err << ToolName << InputName(input) << ": " << *stream.failure() << '\n';
  return std::nullopt;
}

}  // namespace

int RunVerify(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& recordingName = options.inputs[0];
  const std::string& codeName = options.inputs[1];
  const std::optional<std::string> recordingBytes = WholeInput(recordingName, MaxRecordingFileBytes, err);
  if (!recordingBytes) return Failure;
  const std::optional<std::string> codeBytes = WholeInput(codeName, MaxInputBytes, err);
  if (!codeBytes) return Failure;

  const auto text = DecodeText(*codeBytes, CodeTextEncoding(*codeBytes, options.inputEncoding));
  if (!text) {
    err << ToolName << InputName(codeName) << ": " << text.error() << '\n';
    return Failure;
  }
  const auto audio = DecodeAudio(*recordingBytes);
  if (!audio) {
    err << ToolName << InputName(recordingName) << ": " << audio.error() << '\n';
    return Failure;
  }
  const CodeReading reading = ReadCode(text->text);
  std::vector<CodeNote> notes;
  notes.reserve(reading.entries.size());
  for (const CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  const auto checked = CheckPlaying(notes, *audio);
  if (!checked) {
    err << ToolName << InputName(recordingName) << ": " << checked.error() << '\n';
    return Failure;
  }
  const PlayingComparison& comparison = *checked;
  if (const double bpm = PhoneTempoBpm(comparison); bpm > 0)
    err << ToolName << InputName(recordingName) << ": " << TempoLead << std::lround(bpm) << TempoEnd << '\n';
  out << ToUtf8(ComparisonReport(comparison, reading.entries, text->text));
  return comparison.verdict == PlayingVerdict::Match ? Success : ProblemsFound;
}

}  // namespace tonarik::cli
