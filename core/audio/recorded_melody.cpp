// From a recording to a voice: pitch tracked, notes cut, times put on a grid.
#include "recorded_melody.h"

#include <cmath>
#include <string>

#include "note_rhythm.h"

namespace tonarik {
namespace {

// 「3、12 番目の音符は 1 オクターブ上か下かもしれません」 for the notes whose
// octave the tracker was unsure of, so the user can move them; nothing when
// it was sure of every one.
std::u16string UnsureOctaves(const std::vector<SungNote>& notes) {
  std::u16string numbers;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!notes[i].octaveUnsure) continue;
    if (!numbers.empty()) numbers += u"、";
    for (const char digit : std::to_string(i + 1)) numbers += static_cast<char16_t>(digit);
  }
  if (numbers.empty()) return {};
  return numbers + u" 番目の音符は 1 オクターブ上か下かもしれません";
}

}  // namespace

PitchTrackerSettings RecordingTrackerSettings() { return {}; }

SegmenterSettings RecordingSegmenterSettings() { return {}; }

Expected<RecordingAnalysis, std::string> AnalyseRecording(const MonoAudio& audio, std::optional<double> tempoBpm,
                                                          const ProgressCallback& progress) {
  if (audio.sampleRate <= 0) return Unexpected(std::string("録音のサンプリング周波数がありません"));
  if (static_cast<double>(audio.samples.size()) > LongestRecordingSeconds * audio.sampleRate)
    return Unexpected(std::string(RecordingTooLong));
  if (tempoBpm && !(std::isfinite(*tempoBpm) && *tempoBpm > 0))
    return Unexpected(std::string("テンポは正の数で指定してください"));

  bool stopped = false;
  const ProgressCallback tracking = [&](double done) {
    stopped = progress && !progress(done);
    return !stopped;
  };
  const PitchTrackerSettings tracker = RecordingTrackerSettings();
  const std::vector<PitchFrame> frames = TrackPitch(audio.samples, audio.sampleRate, tracker, tracking);
  if (stopped) return Unexpected(std::string(AnalysisCancelled));

  RecordingAnalysis analysis;
  analysis.notes = SegmentNotes(frames, tracker.hopSeconds, RecordingSegmenterSettings());
  if (analysis.notes.empty()) return Unexpected(std::string("録音に音符が見つかりませんでした（無音か雑音だけです）"));

  analysis.tempoEstimated = !tempoBpm;
  if (tempoBpm) {
    analysis.tempoBpm = *tempoBpm;
  } else {
    std::vector<double> onsets;
    for (const SungNote& note : analysis.notes) onsets.push_back(note.onsetSeconds);
    analysis.tempoBpm = EstimateTempo(onsets);
  }
  analysis.voice = VoiceOfSungNotes(analysis.notes, analysis.tempoBpm);
  if (analysis.tempoEstimated) {
    // The rhythm goes onto the estimate's own grid, but its fraction is
    // noise to the user: the tempo is told and played as a whole number.
    analysis.voice.tempoBpm = std::round(analysis.voice.tempoBpm);
    analysis.voice.warnings.emplace_back(TempoEstimatedWarning);
  }
  if (audio.cutShort) analysis.voice.warnings.emplace_back(RecordingCutShort);
  if (std::u16string unsure = UnsureOctaves(analysis.notes); !unsure.empty())
    analysis.voice.warnings.push_back(std::move(unsure));
  return analysis;
}

Expected<RecordingAnalysis, std::string> ReadRecordedMelody(std::string_view bytes, std::optional<double> tempoBpm,
                                                            const ProgressCallback& progress) {
  Expected<MonoAudio, std::string> audio = DecodeAudio(bytes);
  if (!audio) return Unexpected(audio.error());
  return AnalyseRecording(*audio, tempoBpm, progress);
}

}  // namespace tonarik
