// Putting recorded note times on the 16th grid of a tempo, given or estimated.
#include "note_rhythm.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace tonarik {
namespace {

constexpr double TimingSpreadSeconds = 0.02;  // how far a sung onset strays from its grid point
constexpr double UsualBpm = 100;              // the tempo chosen between a tempo and its double
constexpr double AsGoodShare = 0.92;          // a fit this near the best is as good
constexpr double WholeTempoShare = 0.98;      // and this near, for the whole tempo next to it
// A sung or played note stops a little before its written end (the
// program's own playback leaves a 16th of each note silent): its heard end
// counts this much of a 16th later.
constexpr double ReleaseSixteenths = 1.0 / 3;
constexpr int PhaseSteps = 16;
constexpr double CoarseStepBpm = 0.5;
constexpr double FineStepBpm = 0.05;

struct GridFit {
  double score = -1;
  double phaseSeconds = 0;
};

double FitAtPhase(std::span<const double> onsets, double grid, double phase) {
  double sum = 0;
  for (double onset : onsets) {
    const double offset = onset - phase;
    const double distance = offset - grid * std::round(offset / grid);
    sum += std::exp(-distance * distance / (2 * TimingSpreadSeconds * TimingSpreadSeconds));
  }
  return sum / static_cast<double>(onsets.size());
}

// How well the onsets sit on a 16th grid of `bpm` at its best phase, as the
// share of the way from chance to a perfect fit.
GridFit FitOfGrid(std::span<const double> onsets, double bpm) {
  const double grid = 15 / bpm;
  std::complex<double> sum;
  for (double onset : onsets) sum += std::polar(1.0, 2 * std::numbers::pi * onset / grid);
  GridFit best;
  const auto consider = [&](double phase) {
    const double fit = FitAtPhase(onsets, grid, phase);
    if (fit > best.score) best = {fit, phase};
  };
  consider(std::arg(sum) / (2 * std::numbers::pi) * grid);
  for (int step = 0; step < PhaseSteps; ++step) consider(grid * step / PhaseSteps);
  const double chance = std::min(0.99, TimingSpreadSeconds * std::sqrt(2 * std::numbers::pi) / grid);
  best.score = (best.score - chance) / (1 - chance);
  return best;
}

// The distance from the usual tempo, in doublings.
double Unusualness(double bpm) { return std::abs(std::log2(bpm / UsualBpm)); }

}  // namespace

double EstimateTempo(std::span<const double> onsetsSeconds) {
  if (onsetsSeconds.size() < 2) return 120;
  std::vector<std::pair<double, double>> scores;  // tempo, fit
  double best = -1;
  for (double bpm = SlowestEstimatedBpm; bpm <= FastestEstimatedBpm + 1e-9; bpm += CoarseStepBpm) {
    scores.emplace_back(bpm, FitOfGrid(onsetsSeconds, bpm).score);
    best = std::max(best, scores.back().second);
  }
  // Among the peaks that fit about as well as the best (a tempo and its
  // double always do), the most usual tempo.
  double chosen = 0;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const auto [bpm, score] = scores[i];
    const bool peak =
        (i == 0 || scores[i - 1].second <= score) && (i + 1 == scores.size() || scores[i + 1].second <= score);
    if (peak && score >= AsGoodShare * best && (chosen == 0 || Unusualness(bpm) < Unusualness(chosen))) chosen = bpm;
  }
  double bestScore = -1;
  double refined = chosen;
  for (double bpm = chosen - CoarseStepBpm; bpm <= chosen + CoarseStepBpm + 1e-9; bpm += FineStepBpm) {
    if (bpm < SlowestEstimatedBpm || bpm > FastestEstimatedBpm) continue;
    const double score = FitOfGrid(onsetsSeconds, bpm).score;
    if (score > bestScore) {
      bestScore = score;
      refined = bpm;
    }
  }
  // Melodies are mostly written at a whole tempo: the nearest one, when it
  // fits about as well.
  const double whole = std::round(refined);
  if (whole >= SlowestEstimatedBpm && whole <= FastestEstimatedBpm &&
      FitOfGrid(onsetsSeconds, whole).score >= WholeTempoShare * bestScore)
    return whole;
  return std::round(refined * 10) / 10;
}

MelodyVoice VoiceOfSungNotes(std::span<const SungNote> notes, double tempoBpm) {
  MelodyVoice voice;
  voice.tempoBpm = tempoBpm;
  if (notes.empty() || !(tempoBpm > 0)) return voice;
  std::vector<double> onsets;
  for (const SungNote& note : notes) onsets.push_back(note.onsetSeconds);
  const double grid = 15 / tempoBpm;
  const double phase = FitOfGrid(onsets, tempoBpm).phaseSeconds;
  const double origin = phase + grid * std::round((onsets.front() - phase) / grid);
  const double beatsPerSecond = tempoBpm / 60;
  for (const SungNote& note : notes) {
    voice.notes.push_back(
        {note.midiPitch, std::max(0.0, (note.onsetSeconds - origin) * beatsPerSecond),
         std::max(0.0, (note.endSeconds - note.onsetSeconds) * beatsPerSecond + ReleaseSixteenths / 4)});
  }
  return voice;
}

}  // namespace tonarik
