// The melody import pipeline: the table of readers, the track choice, the fitting.
#include "melody_import.h"

#include <algorithm>
#include <array>
#include <utility>

#include "abc_reader.h"
#include "midi_melody_choice.h"
#include "mml_reader.h"
#include "musicxml_reader.h"
#include "recorded_melody.h"
#include "rtttl_reader.h"
#include "shift_jis.h"
#include "system_error_text.h"
#include "text_format.h"
#include "tone_renderer.h"
#include "utf8.h"

namespace tonarik {
namespace {

using VoiceReading = Expected<MelodyVoice, ImportFailure>;

ImportFailure FailureOf(const TextReadError& error) {
  return ImportFailure{error.message, {}, TextPlace{error.line, error.column}, false};
}

ImportFailure FailureOf(std::u16string message) { return ImportFailure{std::move(message), {}, {}, false}; }

void SetRange(MelodyChoice& choice, int pitch) {
  choice.lowestPitch = choice.noteCount == 0 ? pitch : std::min(choice.lowestPitch, pitch);
  choice.highestPitch = choice.noteCount == 0 ? pitch : std::max(choice.highestPitch, pitch);
  ++choice.noteCount;
}

MelodyChoice ChoiceOf(int number, std::u16string name, std::u16string instrument, bool drums,
                      const std::vector<VoiceNote>& notes) {
  MelodyChoice choice{number, std::move(name), std::move(instrument), drums, 0, 0, 0};
  for (const VoiceNote& note : notes) SetRange(choice, note.midiPitch);
  return choice;
}

Expected<ImportedMelody, ImportFailure> Fitted(const MelodyVoice& voice) {
  Expected<FittedMelody, std::u16string> fitted = FitMelody(voice);
  if (!fitted) return Unexpected(ImportFailure{fitted.error(), {}, {}, false});
  const int tempo = PlayableTempoBpm(fitted->report.tempoBpm);
  return ImportedMelody{std::move(fitted->notes), std::move(fitted->report), tempo};
}

VoiceReading ReadMidiVoice(std::string_view bytes, const MelodyChooser& choose, CancelCheck cancel) {
  const MidiReading reading = ReadMidi(bytes, cancel);
  if (!reading) return Unexpected(ImportFailure{reading.error().message, reading.error().offset, {}, false});
  MelodyChoices choices{MelodyChoiceKind::Track, {}, MidiTrackToImport(*reading), [&](int number) {
                          return Fitted(MidiTrackVoice(*reading, number));
                        }};
  for (const MidiTrack& track : reading->tracks) {
    MelodyChoice choice{track.number, track.name, track.instrument, track.drums, 0, 0, 0};
    for (const MidiNote& note : track.notes) SetRange(choice, note.pitch);
    choices.choices.push_back(std::move(choice));
  }
  const Expected<int, ImportFailure> track = choose(choices);
  if (!track) return Unexpected(track.error());
  if (*track == 0) return MelodyVoice{};
  return MidiTrackVoice(*reading, *track);
}

// The chosen one of a file's parts.
VoiceReading ChosenPart(std::vector<MelodyPart> parts, const MelodyChooser& choose) {
  const auto voiceOf = [&](int number) {
    for (const MelodyPart& part : parts)
      if (part.number == number) return part.voice;
    return MelodyVoice{};
  };
  MelodyChoices choices{
      MelodyChoiceKind::Part, {}, PartToImport(parts), [&](int number) { return Fitted(voiceOf(number)); }};
  for (const MelodyPart& part : parts)
    choices.choices.push_back(ChoiceOf(part.number, part.name, part.instrument, part.drums, part.voice.notes));
  const Expected<int, ImportFailure> number = choose(choices);
  if (!number) return Unexpected(number.error());
  for (MelodyPart& part : parts)
    if (part.number == *number) return std::move(part.voice);
  return MelodyVoice{};
}

// A text melody's bytes as UTF-8, or why they cannot be.
Expected<std::string, ImportFailure> TextOf(std::string_view bytes) {
  Expected<std::string, std::string> text = MelodyTextAsUtf8(bytes);
  if (!text) return Unexpected(FailureOf(FromUtf8(text.error()).text));
  return std::move(text).value();
}

VoiceReading ReadMusicXmlVoice(std::string_view bytes, const MelodyChooser& choose, CancelCheck cancel) {
  auto parts = ReadMusicXml(bytes, cancel);
  if (!parts) return Unexpected(FailureOf(parts.error()));
  return ChosenPart(std::move(*parts), choose);
}

VoiceReading ReadMmlVoice(std::string_view bytes, const MelodyChooser& choose, CancelCheck cancel) {
  const auto text = TextOf(bytes);
  if (!text) return Unexpected(text.error());
  auto parts = ReadMmlParts(*text, cancel);
  if (!parts) return Unexpected(FailureOf(parts.error()));
  return ChosenPart(std::move(*parts), choose);
}

VoiceReading ReadAbcVoice(std::string_view bytes, const MelodyChooser& choose, CancelCheck cancel) {
  const auto text = TextOf(bytes);
  if (!text) return Unexpected(text.error());
  // Each tune is read for the list and let go; the one chosen is read again.
  const AbcBook book(*text);
  const std::vector<AbcTune>& tunes = book.tunes();
  if (tunes.empty()) return Unexpected(FailureOf(TextReadError{1, 1, u"ABC の曲がありません"}));
  if (tunes.size() == 1) return book.voice(0);
  const auto indexOf = [&](int number) -> std::optional<std::size_t> {
    for (std::size_t t = 0; t < tunes.size(); ++t)
      if (tunes[t].referenceNumber == number) return t;
    return std::nullopt;
  };
  MelodyChoices choices{MelodyChoiceKind::Tune, {}, tunes.front().referenceNumber, [&](int number) {
                          const auto index = indexOf(number);
                          return Fitted(index ? book.voice(*index) : MelodyVoice{});
                        }};
  choices.choices.reserve(tunes.size());
  for (std::size_t t = 0; t < tunes.size(); ++t) {
    cancel.throwIfStopped();
    choices.choices.push_back(ChoiceOf(tunes[t].referenceNumber, tunes[t].title, {}, false, book.voice(t).notes));
  }
  const Expected<int, ImportFailure> number = choose(choices);
  if (!number) return Unexpected(number.error());
  const auto index = indexOf(*number);
  return index ? book.voice(*index) : MelodyVoice{};
}

VoiceReading ReadRtttlVoice(std::string_view bytes, const MelodyChooser&, CancelCheck cancel) {
  const auto text = TextOf(bytes);
  if (!text) return Unexpected(text.error());
  TextMelodyReading reading = ReadRtttl(*text, cancel);
  if (!reading) return Unexpected(FailureOf(reading.error()));
  return std::move(reading).value();
}

// A recording's analysis as a reader's result; a stop asked for is a
// cancelled import, with nothing to tell.
VoiceReading RecordingVoice(Expected<RecordingAnalysis, std::string> analysis) {
  if (!analysis) {
    const bool cancelled = analysis.error() == AnalysisCancelled;
    return Unexpected(ImportFailure{cancelled ? std::u16string() : FromUtf8(analysis.error()).text, {}, {}, cancelled});
  }
  return std::move(analysis->voice);
}

// The analysis's progress, which also answers a stop asked of the import.
ProgressCallback ProgressWithCancel(const ProgressCallback& progress, CancelCheck cancel) {
  return [progress, cancel](double done) { return !cancel.stopRequested() && (!progress || progress(done)); };
}

// A decoded recording analysed, the one way of a recording from its bytes
// and from its file.
VoiceReading AnalysedVoice(const Expected<MonoAudio, std::string>& audio, const ImportChoices& choices) {
  if (!audio) return RecordingVoice(Unexpected(audio.error()));
  return RecordingVoice(AnalyseRecording(*audio, choices.recording.tempoBpm,
                                         ProgressWithCancel(choices.recording.progress, choices.cancel)));
}

VoiceReading ReadRecordingVoice(std::string_view bytes, const ImportChoices& choices) {
  return AnalysedVoice(DecodeAudio(bytes, choices.cancel), choices);
}

// The voice `read` gives, fitted; a stop or a failure of memory as the
// import's failure.
template <typename Read>
Expected<ImportedMelody, ImportFailure> FittedReading(const Read& read) {
  try {
    VoiceReading voice = read();
    if (!voice) return Unexpected(std::move(voice.error()));
    return Fitted(*voice);
  } catch (const WorkCancelled&) {
    return Unexpected(ImportFailure{{}, {}, {}, true});
  } catch (const std::exception& error) {
    // No converter for code page 932 on this system, or no memory left.
    return Unexpected(ImportFailure{FromUtf8(ExceptionText(error)).text, {}, {}, false});
  }
}

// A reader that asks only for a choice among several.
template <VoiceReading (*Read)(std::string_view bytes, const MelodyChooser& choose, CancelCheck cancel)>
VoiceReading WithChooser(std::string_view bytes, const ImportChoices& choices) {
  return Read(bytes, choices.choose, choices.cancel);
}

struct MelodyReader {
  MelodyFormat format;
  VoiceReading (*read)(std::string_view bytes, const ImportChoices& choices);
};

// One row per format; its names and extensions are in file_formats.h.
constexpr std::array<MelodyReader, 6> MelodyReaders = {{
    {MelodyFormat::Midi, WithChooser<ReadMidiVoice>},
    {MelodyFormat::Mml, WithChooser<ReadMmlVoice>},
    {MelodyFormat::Rtttl, WithChooser<ReadRtttlVoice>},
    {MelodyFormat::MusicXml, WithChooser<ReadMusicXmlVoice>},
    {MelodyFormat::Abc, WithChooser<ReadAbcVoice>},
    {MelodyFormat::Recording, ReadRecordingVoice},
}};

}  // namespace

Expected<ImportedMelody, ImportFailure> ImportMelody(std::string_view bytes, MelodyFormat format,
                                                     const ImportChoices& choices) {
  return FittedReading([&]() -> VoiceReading {
    for (const MelodyReader& reader : MelodyReaders)
      if (reader.format == format) return reader.read(bytes, choices);
    return Unexpected(ImportFailure{u"読めない形式です", {}, {}, false});
  });
}

Expected<ImportedMelody, ImportFailure> ImportRecordingFile(const std::filesystem::path& path,
                                                            const ImportChoices& choices) {
  return FittedReading([&] { return AnalysedVoice(DecodeAudioFile(path, choices.cancel), choices); });
}

Expected<ImportedMelody, ImportFailure> ImportRecording(const MonoAudio& audio, const RecordingChoices& choices) {
  try {
    VoiceReading voice = RecordingVoice(AnalyseRecording(audio, choices.tempoBpm, choices.progress));
    if (!voice) return Unexpected(std::move(voice.error()));
    return Fitted(*voice);
  } catch (const std::exception& error) {
    // No memory left for a long recording.
    return Unexpected(ImportFailure{FromUtf8(ExceptionText(error)).text, {}, {}, false});
  }
}

Expected<int, ImportFailure> TakeProposed(const MelodyChoices& choices) { return choices.proposed; }

std::optional<MelodyFormat> MelodyFormatOfFileName(std::string_view fileName) {
  return FormatOfFileName(MelodyFormats, fileName);
}

Expected<std::string, std::string> MelodyTextAsUtf8(std::string_view bytes) {
  if (FromUtf8(bytes).invalidSequences == 0) return std::string(bytes);
  const Expected<DecodedText, std::string> decoded = FromCodePage932(bytes);
  if (!decoded) return Unexpected(decoded.error());
  return ToUtf8(decoded->text);
}

std::u16string ImportFailureLine(const ImportFailure& failure) {
  if (!failure.textPlace) return failure.message;
  return PlaceText(failure.textPlace->line, failure.textPlace->column) + failure.message;
}

}  // namespace tonarik
