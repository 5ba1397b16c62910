#pragma once
// What a recording of a phone's playing says, frame by frame, about the
// notes the code may have made it play: for each of the phone's semitones
// how badly it fits the frame, how badly silence fits it, and how sharply
// a note starts there. The follower (playing_follower.h) weighs the code's
// entries and the slips against these costs, so no note is decided here.

#include <cstddef>
#include <string>
#include <vector>

#include "audio_file.h"
#include "expected.h"
#include "note_values.h"
#include "pitch_tracker.h"

namespace tonarik {

struct PlayingEvidence {
  double hopSeconds = 0.01;
  double firstSeconds = 0;  // the time of frame 0
  // Frame by frame, 0 (fits) to 1 (does not): SemitoneCount costs per
  // frame for the semitones from C3, row by row.
  std::vector<float> noteCosts;
  std::vector<float> restCosts;
  std::vector<float> onsets;     // 0-1: how sharply a sound starts at the frame
  std::vector<float> loudness;   // 0 (at the noise) to 1 (well above it)
  std::size_t voicedFrames = 0;  // loud frames with a clear period: the melody's share of the recording
  // 1 for a tone that holds until the next note (a chip's square or sine),
  // 0 for one that dies away after its attack (a music box, a bell).
  double held = 1;

  std::size_t frames() const { return restCosts.size(); }
  float noteCost(std::size_t frame, int semitone) const {
    return noteCosts[frame * SemitoneCount + static_cast<std::size_t>(semitone)];
  }
};

// The settings the phone's playing is heard with.
PitchTrackerSettings PlayingTrackerSettings();

// The evidence of `audio`. The reason in Japanese (UTF-8) when the
// recording is longer than ten minutes, has no sampling rate, or
// `progress` asked to stop (AnalysisCancelled).
Expected<PlayingEvidence, std::string> HearPlayingEvidence(const MonoAudio& audio,
                                                           const ProgressCallback& progress = {});

}  // namespace tonarik
