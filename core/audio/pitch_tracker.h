#pragma once
// The pitch of a one-voice recording (a hummed, sung or whistled melody, a
// recorder …), frame by frame: the YIN method (difference function,
// cumulative-mean normalisation, absolute threshold, parabolic
// interpolation) with the level of each frame beside it.
//
// The tracker is our own: Debian's pitch library is GPL-3, which this
// program cannot take, and its note tool measured poorly on our renders
// (scripts/bench-transcription compares the two).

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace tonarik {

struct PitchTrackerSettings {
  double windowSeconds = 0.025;            // the difference function's integration window
  double hopSeconds = 0.005;               // from one frame to the next
  double lowestHz = 70;                    // a low hum
  double highestHz = 2500;                 // a high whistle
  double threshold = 0.2;                  // YIN's absolute threshold on the normalised difference
  double levelWindowSeconds = 0.020;       // the level is taken over this much, centred on the frame,
  double briefLevelWindowSeconds = 0.005;  // and over this much, which shows a gap of 10 ms

  bool operator==(const PitchTrackerSettings&) const = default;
};

struct PitchFrame {
  double timeSeconds = 0;      // the centre of the frame's window
  double frequencyHz = 0;      // the best period's frequency; 0 where there is no signal
  double periodicity = 0;      // 1 - the normalised difference at that period: 1 is perfectly periodic
  double levelDb = -120;       // RMS level around timeSeconds in dB of full scale (-120 for silence)
  double briefLevelDb = -120;  // the same over the brief window

  bool operator==(const PitchFrame&) const = default;
};

// Called now and then with the share done (0-1); returning false stops the
// work, and the tracker returns what it has so far.
using ProgressCallback = std::function<bool(double)>;

// Called for each frame that holds any signal with the frame's index and
// YIN's normalised difference d'(tau) for tau = 0 … ceil(sampleRate /
// lowestHz): for an analysis that weighs periods of its own choosing
// rather than the one the tracker picks.
using NormalisedDifferenceObserver = std::function<void(std::size_t frame, std::span<const double> normalised)>;

// One frame every hop from the start, as long as a whole frame fits.
// Samples are mono at `sampleRate`, of any scale (full scale is 1).
std::vector<PitchFrame> TrackPitch(std::span<const float> samples, int sampleRate,
                                   const PitchTrackerSettings& settings = {}, const ProgressCallback& progress = {},
                                   const NormalisedDifferenceObserver& observe = {});

// YIN's difference function d(tau) = sum over j < window of
// (x[j] - x[j + tau])^2, for tau = 0 … maxLag; `samples` holds at least
// window + maxLag values. Through an FFT where the build has one (kissfft),
// else summed directly; both are exposed for the tests and the benchmark.
std::vector<double> DifferenceFunction(std::span<const float> samples, int window, int maxLag);
std::vector<double> DifferenceFunctionDirect(std::span<const float> samples, int window, int maxLag);

}  // namespace tonarik
