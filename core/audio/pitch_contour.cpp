// The pitch contour the segmenter cuts: frames gated, smoothed, their octave
// slips folded, a wide vibrato centred and a singer's tuning taken off.
#include "pitch_contour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tonarik {
namespace {

constexpr double GapUnderGateDb = 20;
// A note's frames less periodic than this just before an overlap with the
// next note are the overlap's start already.
constexpr double OverlapPeriodicity = 0.95;

double MidiOf(double hertz) { return 69 + 12 * std::log2(hertz / 440); }

// A vibrato as the path should hear it: where the pitch swings up and down
// by half a semitone to 2.6 semitones, 4.4-9 times a second, for at least a
// whole swing (three turns), each frame between two turns takes the middle
// of them, so that a wide vibrato stays in its note and does not visit the
// neighbours'. A trill of the phone's shortest notes turns more slowly.
constexpr double VibratoHysteresis = 0.25;  // semitones back from a turn before it counts
constexpr double VibratoTurnShortest = 0.055;
constexpr double VibratoTurnLongest = 0.115;
constexpr double VibratoSmallest = 0.5;
constexpr double VibratoWidest = 2.6;
constexpr std::size_t VibratoTurns = 3;

// The turns of the pitch (its highs and lows) in each run of voiced frames.
std::vector<std::size_t> PitchTurns(const GatedFrames& gated, const std::vector<double>& pitch) {
  std::vector<std::size_t> turns;
  const std::size_t count = pitch.size();
  for (std::size_t i = 0; i < count;) {
    if (!gated.voiced(i)) {
      ++i;
      continue;
    }
    std::size_t extreme = i;
    int direction = 0;  // +1 rising toward a high, -1 falling toward a low
    std::size_t j = i + 1;
    for (; j < count && gated.voiced(j); ++j) {
      const double change = pitch[j] - pitch[extreme];
      if (direction >= 0 && pitch[j] >= pitch[extreme]) {
        if (direction == 0 && change < VibratoHysteresis) continue;
        direction = 1;
        extreme = j;
      } else if (direction <= 0 && pitch[j] <= pitch[extreme]) {
        if (direction == 0 && -change < VibratoHysteresis) continue;
        direction = -1;
        extreme = j;
      } else if (std::abs(change) >= VibratoHysteresis) {
        if (direction != 0) turns.push_back(extreme);
        direction = change > 0 ? 1 : -1;
        extreme = j;
      }
    }
    i = j;
    turns.push_back(std::numeric_limits<std::size_t>::max());  // the run's end breaks a chain
  }
  return turns;
}

// From the turn `from` on in `step`, the frames whose pitch lies within the
// swing from `from` to `other` take its middle.
void CentreWithinSwing(const GatedFrames& gated, const std::vector<double>& pitch, std::vector<double>& out,
                       std::size_t from, std::size_t other, int step) {
  const double low = std::min(pitch[from], pitch[other]) - VibratoHysteresis;
  const double high = std::max(pitch[from], pitch[other]) + VibratoHysteresis;
  const double middle = (pitch[from] + pitch[other]) / 2;
  for (std::size_t i = from; i < pitch.size() && gated.voiced(i) && pitch[i] >= low && pitch[i] <= high;
       i = step > 0 ? i + 1 : i - 1) {
    out[i] = middle;
    if (i == 0) break;
  }
}

}  // namespace

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -std::numeric_limits<double>::infinity();
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

GatedFrames GateFrames(std::span<const PitchFrame> frames, const SegmenterSettings& settings) {
  const std::size_t count = frames.size();
  GatedFrames gated{std::vector<FrameKind>(count, FrameKind::Silent), std::vector<double>(count, 0.0),
                    std::vector<double>(count)};
  gated.briefLevel.resize(count);
  gated.periodicity.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    gated.level[i] = frames[i].levelDb;
    gated.briefLevel[i] = frames[i].briefLevelDb;
    gated.periodicity[i] = frames[i].periodicity;
  }
  const double loudest = Percentile(gated.level, 0.95);
  const double gate = std::max(settings.quietestDb, loudest - settings.rangeDb);
  for (std::size_t i = 0; i < count; ++i) {
    const PitchFrame& frame = frames[i];
    // A brief drop far under the gate is a gap between notes, however short;
    // a tremolo's dips stay above it.
    if (frame.levelDb < gate || frame.briefLevelDb < gate - GapUnderGateDb) continue;
    const bool voiced =
        frame.frequencyHz > 0 && std::isfinite(frame.frequencyHz) && frame.periodicity >= settings.minimumPeriodicity;
    gated.kinds[i] = voiced ? FrameKind::Voiced : FrameKind::Unvoiced;
    if (voiced) gated.pitch[i] = MidiOf(frame.frequencyHz);
  }
  return gated;
}

// The median of the voiced frames' values within `reach` frames of each.
std::vector<double> VoicedMedian(const GatedFrames& gated, const std::vector<double>& values, std::size_t reach) {
  const std::size_t count = values.size();
  std::vector<double> out(count, 0.0);
  std::vector<double> around;
  for (std::size_t i = 0; i < count; ++i) {
    if (!gated.voiced(i)) continue;
    around.clear();
    for (std::size_t j = i >= reach ? i - reach : 0; j < std::min(count, i + reach + 1); ++j)
      if (gated.voiced(j)) around.push_back(values[j]);
    out[i] = Median(around);
  }
  return out;
}

// Frames an octave (or two) off the pitch around them folded back to it;
// which frames were folded.
std::vector<bool> FoldOctaveSlips(const GatedFrames& gated, std::vector<double>& pitch, std::size_t reach) {
  const std::vector<double> around = VoicedMedian(gated, pitch, reach);
  std::vector<bool> folded(pitch.size(), false);
  for (std::size_t i = 0; i < pitch.size(); ++i) {
    if (!gated.voiced(i)) continue;
    const double octaves = std::round((around[i] - pitch[i]) / 12);
    if (octaves == 0 || std::abs(pitch[i] + 12 * octaves - around[i]) > 1) continue;
    pitch[i] += 12 * octaves;
    folded[i] = true;
  }
  return folded;
}

namespace {

// Whether `low` lies a whole multiple of the period of `high` under it: a
// half, a third … a sixth of its frequency.
bool IsSubharmonic(double low, double high) {
  constexpr double Intervals[] = {12, 19.02, 24, 27.86, 31.02};
  const double away = high - low;
  return std::any_of(std::begin(Intervals), std::end(Intervals),
                     [&](double interval) { return std::abs(away - interval) < 0.7; });
}

// Runs of voiced frames whose pitch moves less than a semitone a frame, as
// [first, last).
std::vector<std::pair<std::size_t, std::size_t>> PitchRuns(const GatedFrames& gated, const std::vector<double>& pitch) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < pitch.size();) {
    if (!gated.voiced(i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < pitch.size() && gated.voiced(end) && std::abs(pitch[end] - pitch[end - 1]) < 1) ++end;
    runs.emplace_back(i, end);
    i = end;
  }
  return runs;
}

}  // namespace

void FoldCommonPeriods(const GatedFrames& gated, std::vector<double>& pitch, std::vector<bool>& folded,
                       std::size_t longest) {
  const auto runs = PitchRuns(gated, pitch);
  const auto middle = [&](const std::pair<std::size_t, std::size_t>& run) {
    return Median(std::vector<double>(pitch.begin() + static_cast<std::ptrdiff_t>(run.first),
                                      pitch.begin() + static_cast<std::ptrdiff_t>(run.second)));
  };
  for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
    const auto [first, last] = runs[r];
    if (last - first > longest || runs[r - 1].second != first || runs[r + 1].first != last) continue;
    const double before = middle(runs[r - 1]);
    const double after = middle(runs[r + 1]);
    const double here = middle(runs[r]);
    if (!IsSubharmonic(here, before) || !IsSubharmonic(here, after)) continue;
    for (std::size_t i = first; i < last; ++i) {
      pitch[i] = after;
      folded[i] = true;
    }
    // The overlap begins where the note before stops being steady.
    for (std::size_t i = first; i > runs[r - 1].first + 1 && gated.periodicity[i - 1] < OverlapPeriodicity; --i) {
      pitch[i - 1] = after;
      folded[i - 1] = true;
    }
  }
}

std::vector<bool> SteadyUnsureFrames(const GatedFrames& gated, std::vector<double>& pitch, std::size_t reach,
                                     double sure) {
  const std::size_t count = pitch.size();
  const std::vector<double> before = pitch;
  std::vector<bool> changed(count, false);
  std::vector<double> around;
  for (std::size_t i = 0; i < count; ++i) {
    if (!gated.voiced(i) || gated.periodicity[i] >= sure) continue;
    around.clear();
    for (std::size_t j = i >= reach ? i - reach : 0; j < std::min(count, i + reach + 1); ++j)
      if (gated.voiced(j) && gated.periodicity[j] >= sure) around.push_back(before[j]);
    if (around.empty()) continue;
    const double steady = Median(around);
    if (std::abs(before[i] - steady) < 1) continue;
    pitch[i] = steady;
    changed[i] = true;
  }
  return changed;
}

std::vector<double> VibratoCentred(const GatedFrames& gated, const std::vector<double>& pitch, double hopSeconds) {
  std::vector<double> out = pitch;
  const std::vector<std::size_t> turns = PitchTurns(gated, pitch);
  constexpr std::size_t End = std::numeric_limits<std::size_t>::max();
  const auto swing = [&](std::size_t from, std::size_t to) {
    if (turns[from] == End || turns[to] == End) return false;
    const double seconds = static_cast<double>(turns[to] - turns[from]) * hopSeconds;
    const double height = std::abs(pitch[turns[to]] - pitch[turns[from]]);
    return seconds >= VibratoTurnShortest && seconds <= VibratoTurnLongest && height >= VibratoSmallest &&
           height <= VibratoWidest;
  };
  for (std::size_t first = 0; first < turns.size();) {
    std::size_t last = first;
    while (last + 1 < turns.size() && swing(last, last + 1)) ++last;
    if (last - first + 1 >= VibratoTurns) {
      for (std::size_t k = first; k < last; ++k) {
        const double middle = (pitch[turns[k]] + pitch[turns[k + 1]]) / 2;
        for (std::size_t i = turns[k]; i <= turns[k + 1]; ++i) out[i] = middle;
      }
      // Before its first turn and after its last, as long as the pitch stays
      // within the swing: the vibrato's start and its last half swing.
      CentreWithinSwing(gated, pitch, out, turns[first], turns[first + 1], -1);
      CentreWithinSwing(gated, pitch, out, turns[last], turns[last - 1], +1);
    }
    first = last + 1;
  }
  return out;
}

// A singer's own tuning taken off: the mean of the frames' distances from
// the nearest semitone, taken as a circle, when they agree on one. False
// when no frame is voiced.
bool TakeOffTuning(const GatedFrames& gated, std::vector<double>& pitch) {
  double sine = 0;
  double cosine = 0;
  std::size_t voicedCount = 0;
  for (std::size_t i = 0; i < pitch.size(); ++i) {
    if (!gated.voiced(i)) continue;
    const double angle = 2 * std::numbers::pi * pitch[i];
    sine += std::sin(angle);
    cosine += std::cos(angle);
    ++voicedCount;
  }
  if (voicedCount == 0) return false;
  const double agreement = std::hypot(sine, cosine) / static_cast<double>(voicedCount);
  const double tuning = agreement > 0.3 ? std::atan2(sine, cosine) / (2 * std::numbers::pi) : 0.0;
  for (std::size_t i = 0; i < pitch.size(); ++i)
    if (gated.voiced(i)) pitch[i] -= tuning;
  return true;
}

}  // namespace tonarik
