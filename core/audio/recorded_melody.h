#pragma once
// A hummed, sung or whistled melody, from a recording to the voice that
// FitMelody takes as from any reader: the pitch tracked, the notes cut, and
// their times put on the 16th grid of a tempo given or estimated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio_file.h"
#include "expected.h"
#include "melody_voice.h"
#include "note_segmenter.h"
#include "pitch_tracker.h"

namespace tonarik {

struct RecordingAnalysis {
  std::vector<SungNote> notes;  // in seconds, as heard
  MelodyVoice voice;            // in beats; its warnings say when the tempo was estimated
  double tempoBpm = 120;
  bool tempoEstimated = false;

  bool operator==(const RecordingAnalysis&) const = default;
};

// The warning of an analysis whose tempo was estimated.
inline constexpr std::u16string_view TempoEstimatedWarning = u"テンポは録音の音の出だしから推定しました";
// The warning of an analysis of a recording marked MonoAudio::cutShort.
inline constexpr std::u16string_view RecordingCutShort =
    u"録音のファイルが壊れているか長さが分かりません。読めたところまでを解析しました";

// The settings the analysis runs with, chosen by measuring
// (scripts/bench-transcription).
PitchTrackerSettings RecordingTrackerSettings();
SegmenterSettings RecordingSegmenterSettings();

// Without a tempo it is estimated (40-240). The reason in Japanese (UTF-8)
// when the recording is longer than ten minutes, holds no notes (silence or
// noise), or `progress` asked to stop.
Expected<RecordingAnalysis, std::string> AnalyseRecording(const MonoAudio& audio, std::optional<double> tempoBpm,
                                                          const ProgressCallback& progress = {});

// An audio file's bytes decoded (DecodeAudio) and analysed.
Expected<RecordingAnalysis, std::string> ReadRecordedMelody(std::string_view bytes, std::optional<double> tempoBpm,
                                                            const ProgressCallback& progress = {});

}  // namespace tonarik
