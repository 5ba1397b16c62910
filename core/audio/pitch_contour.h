#pragma once
// The pitch contour of a recording's frames, as the segmenter cuts it: each
// frame silent, unvoiced or voiced, the voiced ones' pitch in MIDI numbers,
// smoothed and freed of the tracker's octave slips, a wide vibrato's swings
// centred and the singer's own tuning taken off. For note_segmenter.cpp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "note_segmenter.h"
#include "pitch_tracker.h"

namespace tonarik {

enum class FrameKind : std::uint8_t { Silent, Unvoiced, Voiced };

// What each frame is: silent, unvoiced or voiced, and a voiced frame's
// pitch in MIDI numbers.
struct GatedFrames {
  std::vector<FrameKind> kinds;
  std::vector<double> pitch;  // 0 where not voiced
  std::vector<double> level;
  std::vector<double> briefLevel;
  std::vector<double> periodicity;

  bool voiced(std::size_t i) const { return kinds[i] == FrameKind::Voiced; }
};

GatedFrames GateFrames(std::span<const PitchFrame> frames, const SegmenterSettings& settings);

// The median of the voiced frames' values within `reach` frames of each.
std::vector<double> VoicedMedian(const GatedFrames& gated, const std::vector<double>& values, std::size_t reach);

// Frames an octave (or two) off the pitch around them (the median within
// `reach` frames) folded back to it; which frames were folded.
std::vector<bool> FoldOctaveSlips(const GatedFrames& gated, std::vector<double>& pitch, std::size_t reach);

// Where a note's last sound overlaps the next one's first (a release, a
// reverb), the two together repeat at a period common to both, far under
// either: a run of at most `longest` frames at a subharmonic of the pitch
// before it and of the pitch after it takes the pitch after it. Marks them
// folded.
void FoldCommonPeriods(const GatedFrames& gated, std::vector<double>& pitch, std::vector<bool>& folded,
                       std::size_t longest);

// Frames the tracker was unsure of (periodicity under `sure`) that lie a
// semitone or more from the median of the sure frames within `reach` take
// that median: a splice, a breath or a bow's scrape for a moment takes the
// tracker to a fifth or a twelfth. Which frames were changed.
std::vector<bool> SteadyUnsureFrames(const GatedFrames& gated, std::vector<double>& pitch, std::size_t reach,
                                     double sure);

// The pitch with a wide vibrato's swings replaced by their middle.
std::vector<double> VibratoCentred(const GatedFrames& gated, const std::vector<double>& pitch, double hopSeconds);

// A singer's own tuning taken off: the mean of the frames' distances from
// the nearest semitone, taken as a circle, when they agree on one. False
// when no frame is voiced.
bool TakeOffTuning(const GatedFrames& gated, std::vector<double>& pitch);

double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double share);

}  // namespace tonarik
