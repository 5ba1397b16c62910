#pragma once
// The notes of a phone playing a melody, heard through a microphone: the
// tracker and the segmenter of a sung melody, set for a melody chip's steady
// tones (square, FM-like or sine) through a small speaker, whose
// fundamental may lie under the speaker's band.

#include <string>
#include <vector>

#include "audio_file.h"
#include "expected.h"
#include "note_segmenter.h"
#include "pitch_tracker.h"

namespace tonarik {

// The settings the phone's playing is heard with, chosen by measuring
// (scripts/bench-verify).
PitchTrackerSettings PlayingTrackerSettings();
SegmenterSettings PlayingSegmenterSettings();

// The notes heard, in seconds; empty for silence or noise. The reason in
// Japanese (UTF-8) when the recording is longer than ten minutes, has no
// sampling rate, or `progress` asked to stop (AnalysisCancelled).
Expected<std::vector<SungNote>, std::string> HearPlaying(const MonoAudio& audio, const ProgressCallback& progress = {});

}  // namespace tonarik
