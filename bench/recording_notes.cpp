// The notes the analysis finds in audio files, for scripts/bench-transcription
// to score against the melodies they were rendered from: per file one line
// "# FILE SECONDS_OF_AUDIO SECONDS_OF_ANALYSIS", then one line a note
// "ONSET END MIDI_PITCH" (seconds), before the rhythm is put on a grid.
// Usage: tonarik_recording_notes FILE...
// For choosing the settings by measuring: TONARIK_TUNE="window=0.03,dip=10"
// (the names in Tune() below) runs the analysis with those instead, and
// TONARIK_FRAMES=1 lists every pitch frame on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_file.h"
#include "note_segmenter.h"
#include "pitch_tracker.h"
#include "recorded_melody.h"

namespace {
// TONARIK_TUNE="name=value,..." overrides settings while they are being chosen.
void Tune(tonarik::PitchTrackerSettings& tracker, tonarik::SegmenterSettings& segmenter) {
  const char* text = std::getenv("TONARIK_TUNE");
  if (!text) return;
  std::string all = text;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(at, end - at);
    const std::size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    const double value = std::stod(item.substr(equals + 1));
    if (name == "window") tracker.windowSeconds = value;
    if (name == "hop") tracker.hopSeconds = value;
    if (name == "threshold") tracker.threshold = value;
    if (name == "levelwindow") tracker.levelWindowSeconds = value;
    if (name == "brief") tracker.briefLevelWindowSeconds = value;
    if (name == "periodicity") segmenter.minimumPeriodicity = value;
    if (name == "range") segmenter.rangeDb = value;
    if (name == "quietest") segmenter.quietestDb = value;
    if (name == "shortest") segmenter.shortestNoteSeconds = value;
    if (name == "dip") segmenter.repeatDipDb = value;
    if (name == "dipseconds") segmenter.repeatDipSeconds = value;
    if (name == "delay") segmenter.delaySeconds = value;
    at = end + 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const auto audio = tonarik::DecodeAudioFile(argv[i]);
    if (!audio) {
      std::fprintf(stderr, "%s: %s\n", argv[i], audio.error().c_str());
      status = 1;
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    tonarik::PitchTrackerSettings tracker = tonarik::RecordingTrackerSettings();
    tonarik::SegmenterSettings segmenter = tonarik::RecordingSegmenterSettings();
    Tune(tracker, segmenter);
    const auto frames = tonarik::TrackPitch(audio->samples, audio->sampleRate, tracker);
    const auto notes = tonarik::SegmentNotes(frames, tracker.hopSeconds, segmenter);
    if (std::getenv("TONARIK_FRAMES"))
      for (const auto& frame : frames)
        std::fprintf(stderr, "%.3f %.2f %.3f %.1f %.1f\n", frame.timeSeconds, frame.frequencyHz, frame.periodicity,
                     frame.levelDb, frame.briefLevelDb);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("# %s %.3f %.4f\n", argv[i], static_cast<double>(audio->samples.size()) / audio->sampleRate,
                spent.count());
    for (const tonarik::SungNote& note : notes)
      std::printf("%.4f %.4f %d\n", note.onsetSeconds, note.endSeconds, note.midiPitch);
  }
  return status;
}
