// The frame-by-frame evidence of a phone's playing: YIN's frames with the
// fit of every semitone, the level against the recording's noise, and the
// attacks from the level of brief blocks.
#include "playing_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tonarik {
namespace {

constexpr double C3Hz = 130.812783;
constexpr double SilenceDb = -120;

// A semitone fits a frame by the tracker's period (within a semitone it
// fits less the further it is) and by YIN's difference at the semitone's
// own period, where a period of an octave or a twelfth higher that fits
// as well means the semitone is only a multiple of the true period.
constexpr double PeriodSpreadSemitones = 0.7;
constexpr double FitDifference = 0.2;      // YIN's normalised difference that fits not at all
constexpr double HigherPeriodFits = 0.2;   // a higher period under this fits: the semitone is its multiple
constexpr double VoicedPeriodicity = 0.5;  // the tracker's period counts from here
constexpr double UnclearPitch = 0.3;       // 1 - the best normalised difference
constexpr double ClearPitch = 0.6;
// A quiet frame inside a note: where the tone holds until the next note
// (a chip's square or sine, a square lead), it tells that the note ended
// early; where it dies away (a music box, a vibraphone, a celesta), it
// tells nothing. A held tone falls by less than HeldDropDb in the first
// 250 ms after its attack, a dying one by DyingDropDb or more (on our
// renders the chip's timbres fall by at most 1.3 dB, a beating square lead
// by 3, a music box, a vibraphone or a celesta by 3.4-11).
constexpr double HeldQuietCost = 0.7;
constexpr double DyingQuietCost = 0.05;
constexpr double HeldDropDb = 2.5;
constexpr double DyingDropDb = 3.3;
constexpr std::size_t PeakFrames = 4;
constexpr std::size_t DecayFrames = 25;
constexpr std::array<int, 3> HigherPeriods = {12, 19, 24};

// The level: the noise is what the quietest frames have, the melody what
// the loudest have; a frame is loud from a few dB above the noise, never
// further than GateUnderMelodyDb under the melody, and always from
// GateLeastUnderMelodyDb under it (a recording of the melody alone, with
// no silence for the noise to be heard in).
constexpr double NoisePercentile = 0.05;
constexpr double MelodyPercentile = 0.95;
constexpr double GateOverNoiseDb = 6;
constexpr double GateUnderMelodyDb = 35;
constexpr double GateLeastUnderMelodyDb = 15;
constexpr double LoudnessRampDb = 6;
// Attacks: the level over 10 ms, every 2.5 ms, rising within 20 ms; the rise
// counts from 3 dB and fully from 12 dB.
constexpr double BlockSeconds = 0.0025;
constexpr std::size_t RiseBlocks = 8;
constexpr std::size_t LevelBlocks = 4;
constexpr double RiseFromDb = 3;
constexpr double RiseFullDb = 12;
constexpr double AttackReachSeconds = 0.012;

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return SilenceDb;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

double Semitones(double hz) { return 12 * std::log2(hz / C3Hz); }

// YIN's difference at the period of `semitone`, the best within a quarter
// of a semitone, between lags by a straight line.
double DifferenceAt(std::span<const double> normalised, double rate, int semitone) {
  const double lag = rate / (C3Hz * std::exp2(semitone / 12.0));
  const auto valueAt = [&](double at) {
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= normalised.size()) return 1.0;
    const double share = at - static_cast<double>(below);
    return normalised[below] * (1 - share) + normalised[below + 1] * share;
  };
  double best = valueAt(lag);
  const double reach = lag * (std::exp2(0.25 / 12) - 1);
  for (double at = std::ceil(lag - reach); at <= lag + reach; at += 1) best = std::min(best, valueAt(at));
  return best;
}

// The fit of each semitone by its own period, from 0 to 1 against the
// best fitting one: a music box's or a bell's tone is far from periodic,
// yet its pitch fits far better than any other. Returns the best fit's
// normalised difference, which tells how clear the frame's pitch is.
double FitsByDifference(std::span<const double> normalised, double rate, float* costs) {
  std::array<double, SemitoneCount + 24> values{};
  for (int semitone = 0; semitone < static_cast<int>(values.size()); ++semitone)
    values[static_cast<std::size_t>(semitone)] = DifferenceAt(normalised, rate, semitone);
  const double best = *std::min_element(values.begin(), values.begin() + SemitoneCount);
  for (int semitone = 0; semitone < SemitoneCount; ++semitone) {
    double cost = std::min(1.0, (values[static_cast<std::size_t>(semitone)] - best) / FitDifference);
    for (const int higher : HigherPeriods)
      cost = std::max(cost, 1 - values[static_cast<std::size_t>(semitone + higher)] / HigherPeriodFits);
    costs[semitone] = static_cast<float>(cost);
  }
  return best;
}

// Levels in dB every BlockSeconds, each over LevelBlocks blocks around it:
// long enough to span a period of the lowest note, short enough to show a
// repeat's gap of 10 ms.
std::vector<double> BlockLevels(std::span<const float> samples, int rate) {
  const auto block = static_cast<std::size_t>(std::max(1.0, BlockSeconds * rate));
  std::vector<double> energies;
  energies.reserve(samples.size() / block + 1);
  for (std::size_t start = 0; start + block <= samples.size(); start += block) {
    double sum = 0;
    for (std::size_t i = start; i < start + block; ++i)
      if (std::isfinite(samples[i])) sum += static_cast<double>(samples[i]) * samples[i];
    energies.push_back(sum);
  }
  std::vector<double> levels(energies.size(), SilenceDb);
  for (std::size_t k = 0; k < energies.size(); ++k) {
    const std::size_t from = k >= LevelBlocks / 2 ? k - LevelBlocks / 2 : 0;
    const std::size_t to = std::min(energies.size(), from + LevelBlocks);
    double sum = 0;
    for (std::size_t j = from; j < to; ++j) sum += energies[j];
    const double meanSquare = sum / static_cast<double>((to - from) * block);
    levels[k] = meanSquare > 1e-12 ? 10 * std::log10(meanSquare) : SilenceDb;
  }
  return levels;
}

// How sharply a sound starts at each frame: the largest rise of a block's
// level over the quietest of the blocks just before it, near the frame.
std::vector<float> Onsets(std::span<const float> samples, int rate, const std::vector<PitchFrame>& frames,
                          double gateDb) {
  const std::vector<double> blocks = BlockLevels(samples, rate);
  std::vector<double> rises(blocks.size(), 0);
  for (std::size_t k = 1; k < blocks.size(); ++k) {
    double before = blocks[k - 1];
    for (std::size_t back = 2; back <= RiseBlocks && back <= k; ++back) before = std::min(before, blocks[k - back]);
    if (blocks[k] > gateDb) rises[k] = blocks[k] - std::max(before, gateDb - LoudnessRampDb * 2);
  }
  std::vector<float> onsets(frames.size(), 0);
  const auto block = static_cast<std::size_t>(std::max(1.0, BlockSeconds * rate));
  const auto reach = static_cast<std::ptrdiff_t>(std::lround(AttackReachSeconds * rate / static_cast<double>(block)));
  for (std::size_t t = 0; t < frames.size(); ++t) {
    const auto centre = static_cast<std::ptrdiff_t>(frames[t].timeSeconds * rate / static_cast<double>(block));
    double rise = 0;
    for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, centre - reach);
         k <= centre + reach && k < static_cast<std::ptrdiff_t>(rises.size()); ++k)
      rise = std::max(rise, rises[static_cast<std::size_t>(k)]);
    onsets[t] = static_cast<float>(std::clamp((rise - RiseFromDb) / (RiseFullDb - RiseFromDb), 0.0, 1.0));
  }
  return onsets;
}

// How far this recording's tone holds (1) or dies away (0): how far the
// level falls in the first 250 ms after each attack, the median over the
// notes that last so long.
double HowHeld(const std::vector<PitchFrame>& frames, const std::vector<float>& onsets) {
  std::vector<double> drops;
  std::optional<std::size_t> attack;
  bool inAttack = false;
  const auto measure = [&](std::size_t from, std::size_t next) {
    if (next < from + DecayFrames + PeakFrames) return;
    double peak = frames[from].levelDb;
    for (std::size_t t = from; t < from + PeakFrames; ++t) peak = std::max(peak, frames[t].levelDb);
    drops.push_back(peak - frames[from + DecayFrames].levelDb);
  };
  for (std::size_t t = 0; t < frames.size(); ++t) {
    const bool rising = onsets[t] >= 0.5f && !inAttack;
    inAttack = onsets[t] >= 0.5f;
    if (!rising) continue;
    if (attack) measure(*attack, t);
    attack = t;
  }
  if (attack) measure(*attack, frames.size());
  if (drops.empty()) return 1;
  const auto middle = drops.begin() + static_cast<std::ptrdiff_t>(drops.size() / 2);
  std::nth_element(drops.begin(), middle, drops.end());
  return std::clamp((DyingDropDb - *middle) / (DyingDropDb - HeldDropDb), 0.0, 1.0);
}

}  // namespace

// A phone's notes lie between C3 and B5 (131-988 Hz); a tone is steady, so
// a strict threshold keeps the octave. Frames of 10 ms: a sixteenth at the
// fastest tempo still spans seven.
PitchTrackerSettings PlayingTrackerSettings() {
  PitchTrackerSettings settings;
  settings.lowestHz = 110;
  settings.highestHz = 1100;
  settings.threshold = 0.15;
  settings.hopSeconds = 0.01;
  return settings;
}

Expected<PlayingEvidence, std::string> HearPlayingEvidence(const MonoAudio& audio, const ProgressCallback& progress) {
  if (audio.sampleRate <= 0) return Unexpected(std::string("録音のサンプリング周波数がありません"));
  if (static_cast<double>(audio.samples.size()) > LongestRecordingSeconds * audio.sampleRate)
    return Unexpected(std::string(RecordingTooLong));
  bool stopped = false;
  const ProgressCallback tracking = [&](double done) {
    stopped = progress && !progress(done * 0.9);  // the rest is the follower's
    return !stopped;
  };
  const PitchTrackerSettings settings = PlayingTrackerSettings();
  const double rate = audio.sampleRate;
  std::vector<float> differenceCosts;
  std::vector<bool> observed;
  std::vector<float> clarity;
  const NormalisedDifferenceObserver observe = [&](std::size_t frame, std::span<const double> normalised) {
    if (differenceCosts.size() < (frame + 1) * SemitoneCount) {
      differenceCosts.resize((frame + 1) * SemitoneCount, 1.0f);
      observed.resize(frame + 1, false);
      clarity.resize(frame + 1, 0.0f);
    }
    clarity[frame] =
        static_cast<float>(1 - FitsByDifference(normalised, rate, &differenceCosts[frame * SemitoneCount]));
    observed[frame] = true;
  };
  const std::vector<PitchFrame> frames = TrackPitch(audio.samples, audio.sampleRate, settings, tracking, observe);
  if (stopped) return Unexpected(std::string(AnalysisCancelled));
  differenceCosts.resize(frames.size() * SemitoneCount, 1.0f);
  observed.resize(frames.size(), false);
  clarity.resize(frames.size(), 0.0f);

  PlayingEvidence evidence;
  evidence.hopSeconds = settings.hopSeconds;
  evidence.firstSeconds = frames.empty() ? 0 : frames.front().timeSeconds;
  std::vector<double> levels;
  levels.reserve(frames.size());
  for (const PitchFrame& frame : frames) levels.push_back(frame.levelDb);
  const double noise = Percentile(levels, NoisePercentile);
  const double melody = Percentile(levels, MelodyPercentile);
  const double gate =
      std::min(std::max(noise + GateOverNoiseDb, melody - GateUnderMelodyDb), melody - GateLeastUnderMelodyDb);

  evidence.onsets = Onsets(audio.samples, audio.sampleRate, frames, gate);
  evidence.noteCosts.assign(frames.size() * SemitoneCount, 0.0f);
  evidence.held = HowHeld(frames, evidence.onsets);
  const double quietNoteCost = DyingQuietCost + evidence.held * (HeldQuietCost - DyingQuietCost);
  evidence.restCosts.assign(frames.size(), 0);
  evidence.loudness.assign(frames.size(), 0);
  for (std::size_t t = 0; t < frames.size(); ++t) {
    const PitchFrame& frame = frames[t];
    const double loud = std::clamp((frame.levelDb - gate) / LoudnessRampDb, 0.0, 1.0);
    evidence.loudness[t] = static_cast<float>(loud);
    evidence.restCosts[t] = static_cast<float>(loud);
    const bool voiced = frame.frequencyHz > 0 && frame.periodicity >= VoicedPeriodicity;
    if (voiced && loud > 0.5) ++evidence.voicedFrames;
    const double tracked = voiced ? Semitones(frame.frequencyHz) : 0;
    // How much the frame's pitch says: none in a quiet or noisy frame.
    const double sure = loud * std::clamp((clarity[t] - UnclearPitch) / (ClearPitch - UnclearPitch), 0.0, 1.0);
    for (int semitone = 0; semitone < SemitoneCount; ++semitone) {
      const double byDifference = observed[t] ? differenceCosts[t * SemitoneCount + semitone] : 1.0;
      double fit = byDifference;
      if (voiced) {
        const double off = std::min(1.0, std::abs(tracked - semitone) / PeriodSpreadSemitones);
        fit = 0.5 * off * off + 0.5 * byDifference;
      }
      evidence.noteCosts[t * SemitoneCount + static_cast<std::size_t>(semitone)] =
          static_cast<float>(sure * fit + (1 - sure) * quietNoteCost);
    }
  }

  if (progress && !progress(0.9)) return Unexpected(std::string(AnalysisCancelled));
  return evidence;
}

}  // namespace tonarik
