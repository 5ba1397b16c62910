#include "melody_input.h"

#include <exception>

#include "code_input.h"
#include "entry_composer.h"
#include "melody_fitting.h"
#include "melody_import.h"
#include "midi_reader.h"
#include "mml_reader.h"
#include "note_composer.h"
#include "rtttl_reader.h"
#include "utf8.h"

namespace tonarik::cli {
namespace {

struct VoiceOrFailure {
  std::optional<MelodyVoice> voice;
  std::string failure;   // "reason", for "tonarik-convert: NAME: reason"
  std::string problem;   // "LINE:COLUMN: message", for "NAME:LINE:COLUMN: message"
};

VoiceOrFailure midiVoice(const std::string& bytes, std::optional<int> track) {
  const MidiReading reading = ReadMidi(bytes);
  if (!reading.song) return {std::nullopt, toUtf8(reading.error), {}};
  const int number = track.value_or(MidiTrackToImport(*reading.song));
  if (track) {
    const MidiTrack* chosen = nullptr;
    for (const MidiTrack& candidate : reading.song->tracks)
      if (candidate.number == *track) chosen = &candidate;
    const std::string named = "トラック " + std::to_string(*track);
    if (!chosen)
      return {std::nullopt, named + " はありません（トラックは 1 から " + std::to_string(reading.song->tracks.size()) + "）", {}};
    if (chosen->notes.empty()) return {std::nullopt, named + " には音符がありません", {}};
  }
  if (number == 0) return {MelodyVoice{}, {}, {}};
  return {MidiTrackVoice(*reading.song, number), {}, {}};
}

VoiceOrFailure textVoice(const std::string& bytes, InputFormat format) {
  const std::string text = MelodyTextAsUtf8(bytes);
  const TextMelodyReading reading = format == InputFormat::Mml ? ReadMml(text) : ReadRtttl(text);
  if (!reading.voice) {
    return {std::nullopt, {},
            std::to_string(reading.error.line) + ':' + std::to_string(reading.error.column) + ": " +
                toUtf8(reading.error.message)};
  }
  return {reading.voice, {}, {}};
}

}  // namespace

InputFormat inputFormatOf(const ConvertOptions& options) {
  if (options.from) return *options.from;
  switch (MelodyFormatOfFileName(options.input).value_or(MelodyFormat::Midi)) {
    case MelodyFormat::Midi:
      return MelodyFormatOfFileName(options.input) ? InputFormat::Midi : InputFormat::Code;
    case MelodyFormat::Mml: return InputFormat::Mml;
    case MelodyFormat::Rtttl: return InputFormat::Rtttl;
  }
  return InputFormat::Code;
}

std::optional<ImportedMelody> importedCode(const ConvertOptions& options, InputFormat format, std::ostream& err) {
  const std::string name = inputName(options.input);
  const auto fail = [&](const std::string& reason) {
    err << "tonarik-convert: " << name << ": " << reason << '\n';
    return std::nullopt;
  };
  if (options.track && format != InputFormat::Midi) return fail("--track は MIDI ファイルにだけ使えます");
  const InputBytes input = readInputBytes(options.input);
  if (input.failure) return fail(*input.failure);

  VoiceOrFailure read;
  try {
    read = format == InputFormat::Midi ? midiVoice(input.bytes, options.track) : textVoice(input.bytes, format);
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  if (!read.problem.empty()) {
    err << name << ':' << read.problem << '\n';
    return std::nullopt;
  }
  if (!read.voice) return fail(read.failure);

  const FittedMelody fitted = FitMelody(*read.voice);
  if (!fitted.error.empty()) return fail(toUtf8(fitted.error));
  for (const std::u16string& line : ReportLines(fitted.report)) err << name << ": " << toUtf8(line) << '\n';
  return ImportedMelody{ComposeEntries(fitted.notes, true, NoLastPitch).text, fitted.report.tempoBpm};
}

}  // namespace tonarik::cli
