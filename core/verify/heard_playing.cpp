// Hearing a phone's playing: the sung melody's tracker with settings of its own.
#include "heard_playing.h"

#include "recorded_melody.h"

namespace tonarik {

// A phone's notes lie between C3 and B5 (131-988 Hz); a tone is steady, so
// a strict threshold keeps the octave, and a repeat's gap of 10 ms, partly
// filled by the room's echo, is a dip of a few dB that must still strike anew.
PitchTrackerSettings PlayingTrackerSettings() {
  PitchTrackerSettings settings;
  settings.lowestHz = 110;
  settings.highestHz = 1100;
  settings.threshold = 0.15;
  return settings;
}

SegmenterSettings PlayingSegmenterSettings() {
  SegmenterSettings settings;
  settings.minimumPeriodicity = 0.6;
  settings.shortestNoteSeconds = 0.04;
  settings.repeatDipDb = 4;
  settings.repeatDipSeconds = 0.01;
  return settings;
}

Expected<std::vector<SungNote>, std::string> HearPlaying(const MonoAudio& audio, const ProgressCallback& progress) {
  if (audio.sampleRate <= 0) return Unexpected(std::string("録音のサンプリング周波数がありません"));
  if (static_cast<double>(audio.samples.size()) > LongestRecordingSeconds * audio.sampleRate)
    return Unexpected(std::string(RecordingTooLong));
  bool stopped = false;
  const ProgressCallback tracking = [&](double done) {
    stopped = progress && !progress(done);
    return !stopped;
  };
  const PitchTrackerSettings tracker = PlayingTrackerSettings();
  const std::vector<PitchFrame> frames = TrackPitch(audio.samples, audio.sampleRate, tracker, tracking);
  if (stopped) return Unexpected(std::string(AnalysisCancelled));
  return SegmentNotes(frames, tracker.hopSeconds, PlayingSegmenterSettings());
}

}  // namespace tonarik
