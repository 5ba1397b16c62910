// The cheapest path between the code's sounding entries and the heard notes.
#include "playing_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

// The costs of the path's steps. A slip the phone's keys make easily (a
// press more or less on the right key, a → left out) costs less than
// another pitch; a note missed or heard over costs a little less than a
// pitch and a length wrong together, so one skipped note never turns into a
// run of wrong pitches after it. A repeat heard as one note (the room's echo
// filled its gap) and a note heard in two pieces are how the hearing errs,
// not the user, and cost little.
constexpr double MissCost = 1.0;
constexpr double ExtraCost = 1.0;
constexpr double PressSlipCost = 0.9;
constexpr double OtherPitchCost = 1.2;
constexpr double JoinedSlipCost = 0.9;
constexpr double MergedRepeatCost = 0.3;
constexpr double SplitNoteCost = 0.4;
// A note heard for less than half a sixteenth is a sliver of the change
// from one note to the next in the room's echo, no note of its own.
constexpr double SliverCost = 0.2;
constexpr double SliverSixteenths = 0.5;
constexpr double GlideSixteenths = 0.8;
constexpr double GlideGapSeconds = 0.03;
constexpr int LeadInSemitones = 2;
constexpr double LeadInSixteenths = 0.75;

// Lengths compared in sixteenths: a slip of a star changes a length by one
// sixteenth at least, and the onsets stray by some 20 ms whatever the
// tempo. The last note's length is its heard sound, which ends a little
// before its written end and less sharply, the more so the longer it is.
constexpr double LengthTolerance = 0.35;
constexpr double OnsetSpreadSeconds = 0.02;
constexpr double EndTolerance = 0.5;
constexpr double EndToleranceShare = 0.15;
constexpr double LengthWeight = 2;
constexpr double LengthCap = 1.0;
constexpr double SoundingShare = 0.92;

// No more notes are skipped in a row inside the path: more than that is no
// slip, and the path's start and end take any number.
constexpr std::size_t MaxSkip = 2;

// The phone's tempo is looked for within this many steps of 2.5 % around
// the span of the onsets against the span of the code (±40 %), then set to
// the median of the well-matched notes.
constexpr int TempoSteps = 14;
constexpr double TempoStep = 0.025;
constexpr double FallbackSecondsPerSixteenth = 0.125;  // 120 beats a minute

constexpr double Infinite = std::numeric_limits<double>::infinity();

int HeardSemitone(const SungNote& note) { return note.midiPitch - 48; }

}  // namespace

PlayingAligner::PlayingAligner(std::span<const ExpectedEntry> entries, std::span<const SungNote> heard)
    : m_entries(entries), m_heard(heard) {
  m_skippedLength.push_back(0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].semitone) continue;
    m_sounding.push_back(i);
    m_skippedLength.push_back(m_skippedLength.back() + entries[i].length);
  }
}

std::vector<StepTiming> PlayingAligner::timings(const AlignedStep& step, std::optional<std::size_t> nextEntry,
                                                std::optional<std::size_t> nextHeard) const {
  const ExpectedEntry& first = m_entries[m_sounding[step.firstEntry]];
  const double own = m_skippedLength[step.lastEntry + 1] - m_skippedLength[step.firstEntry];
  const double onset = m_heard[step.firstHeard].onsetSeconds;
  std::vector<double> lengths;
  std::vector<StepTiming> readings;
  const bool followed = step.lastHeard + 1 < m_heard.size();
  if (!followed) {
    lengths = {own};
  } else {
    // Up to the next played entry, the entries skipped on the way unplayed.
    const double codeEnd = m_entries.empty() ? 0 : m_entries.back().start + m_entries.back().length;
    const std::size_t next = nextEntry.value_or(m_sounding.size());
    const double end = nextEntry ? m_entries[m_sounding[next]].start : codeEnd;
    const double full = end - first.start - (m_skippedLength[next] - m_skippedLength[step.lastEntry + 1]);
    lengths = {full};
    // A note heard over right after: the heard onset may be its, and the
    // rests after the step come after it.
    if (!nextHeard || *nextHeard != step.lastHeard + 1) lengths.push_back(own);
  }
  // A → left out: the phone takes the stars pressed last, the second
  // entry's length. A repeat heard as one note lasts as long as both.
  if (step.kind == StepKind::Joined)
    for (double& length : lengths) length -= m_entries[m_sounding[step.firstEntry]].length;
  for (double length : lengths) {
    if (followed)
      readings.push_back({m_heard[step.lastHeard + 1].onsetSeconds - onset, length, false});
    else
      readings.push_back({m_heard[step.lastHeard].endSeconds - onset, length * SoundingShare, true});
  }
  return readings;
}

double PlayingAligner::lengthMismatch(const AlignedStep& step, std::optional<std::size_t> nextEntry,
                                      std::optional<std::size_t> nextHeard, double secondsPerSixteenth) const {
  double best = Infinite;
  for (const StepTiming& timing : timings(step, nextEntry, nextHeard)) {
    if (!(timing.heardSeconds > 0) || !(timing.expectedSixteenths > 0)) continue;
    const double off = std::abs(timing.heardSeconds / secondsPerSixteenth - timing.expectedSixteenths);
    const double tolerance =
        OnsetSpreadSeconds / secondsPerSixteenth +
        (timing.atEnd ? EndTolerance + EndToleranceShare * timing.expectedSixteenths : LengthTolerance);
    best = std::min(best, std::max(0.0, off - tolerance));
  }
  return best;
}

bool PlayingAligner::isSliver(std::size_t heard, double secondsPerSixteenth) const {
  const SungNote& note = m_heard[heard];
  const double length = note.endSeconds - note.onsetSeconds;
  if (length < SliverSixteenths * secondsPerSixteenth) return true;
  // A little longer, right between two notes and at a pitch between theirs
  // (neither's own): the glide of the one into the other in the room.
  if (length >= GlideSixteenths * secondsPerSixteenth || heard == 0) return false;
  const SungNote& before = m_heard[heard - 1];
  // Or right after a note an octave from it: that note's fading end, its
  // octave mistaken.
  const bool afterBefore = note.onsetSeconds - before.endSeconds < GlideGapSeconds;
  if (afterBefore && std::abs(note.midiPitch - before.midiPitch) == 12) return true;
  if (heard + 1 >= m_heard.size()) return false;
  const SungNote& after = m_heard[heard + 1];
  const bool touching =
      note.onsetSeconds - before.endSeconds < GlideGapSeconds && after.onsetSeconds - note.endSeconds < GlideGapSeconds;
  const int low = std::min(before.midiPitch, after.midiPitch) - 1;
  const int high = std::max(before.midiPitch, after.midiPitch) + 1;
  return touching && note.midiPitch >= low && note.midiPitch <= high && note.midiPitch != before.midiPitch &&
         note.midiPitch != after.midiPitch;
}

double PlayingAligner::pitchCost(const AlignedStep& step, double secondsPerSixteenth) const {
  const ExpectedEntry& last = m_entries[m_sounding[step.lastEntry]];
  const int heard = HeardSemitone(m_heard[step.lastHeard]);
  switch (step.kind) {
    case StepKind::Single: {
      if (heard == *last.semitone) return 0;
      for (int presses = 1; presses <= PressCycle(last.pitchIndex); ++presses)
        if (SemitoneOfPresses(last.pitchIndex, presses) == heard) return PressSlipCost;
      return OtherPitchCost;
    }
    case StepKind::Joined: {
      const ExpectedEntry& first = m_entries[m_sounding[step.firstEntry]];
      return SemitoneOfPresses(last.pitchIndex, first.presses + last.presses) == heard ? JoinedSlipCost : Infinite;
    }
    case StepKind::Merged:
      for (std::size_t a = step.firstEntry; a <= step.lastEntry; ++a)
        if (m_entries[m_sounding[a]].semitone != heard) return Infinite;
      return MergedRepeatCost * static_cast<double>(step.lastEntry - step.firstEntry);
    case StepKind::Split: {
      if (heard != *last.semitone) return Infinite;
      // A struck or plucked sound's first moments may sound off its pitch:
      // a short piece just before the note, near it.
      const SungNote& lead = m_heard[step.firstHeard];
      const bool leadIn = std::abs(HeardSemitone(lead) - heard) <= LeadInSemitones &&
                          lead.endSeconds - lead.onsetSeconds < LeadInSixteenths * secondsPerSixteenth;
      for (std::size_t j = step.firstHeard; j < step.lastHeard; ++j)
        if (HeardSemitone(m_heard[j]) != heard && !(j == step.firstHeard && leadIn)) return Infinite;
      return SplitNoteCost * static_cast<double>(step.lastHeard - step.firstHeard);
    }
  }
  return Infinite;
}

namespace {

// The kinds of state: a single note, two entries joined, two or three
// merged, and one entry in two to four pieces (a tremolo's dips, a
// sample's loop); how many entries and heard notes each takes.
constexpr std::array<StepKind, 7> StepKinds = {StepKind::Single, StepKind::Joined, StepKind::Merged, StepKind::Merged,
                                               StepKind::Split,  StepKind::Split,  StepKind::Split};
constexpr std::array<std::size_t, 7> StepEntries = {1, 2, 2, 3, 1, 1, 1};
constexpr std::array<std::size_t, 7> StepPieces = {1, 1, 1, 1, 2, 3, 4};
constexpr std::size_t NoState = static_cast<std::size_t>(-1);

// A state of the path: the step that ends at sounding entry `a` and heard
// note `j`, by kind.
AlignedStep StepAt(std::size_t kind, std::size_t a, std::size_t j) {
  return AlignedStep{StepKinds[kind], a - (StepEntries[kind] - 1), a, j - (StepPieces[kind] - 1), j};
}

// The steps from the first to `end` through the states each came from.
std::vector<AlignedStep> PathTo(std::size_t end, const std::vector<std::size_t>& from, std::size_t entries,
                                std::size_t heard) {
  std::vector<AlignedStep> path;
  for (std::size_t state = end; state != NoState; state = from[state]) {
    const std::size_t kind = state / (entries * heard);
    path.push_back(StepAt(kind, state / heard % entries, state % heard));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

double PlayingAligner::run(double secondsPerSixteenth, std::vector<AlignedStep>* path) const {
  const std::size_t entries = m_sounding.size();
  const std::size_t heard = m_heard.size();
  double best = static_cast<double>(entries) * MissCost;
  for (std::size_t j = 0; j < heard; ++j) best += isSliver(j, secondsPerSixteenth) ? SliverCost : ExtraCost;
  if (entries == 0 || heard == 0) {
    if (path) path->clear();
    return best;
  }
  // What the heard notes before each one cost when skipped.
  std::vector<double> extra(heard + 1, 0);
  for (std::size_t j = 0; j < heard; ++j)
    extra[j + 1] = extra[j] + (isSliver(j, secondsPerSixteenth) ? SliverCost : ExtraCost);
  const auto id = [heard, entries](std::size_t kind, std::size_t a, std::size_t j) {
    return (kind * entries + a) * heard + j;
  };
  std::vector<double> cost(StepKinds.size() * entries * heard, Infinite);
  std::vector<std::size_t> from(cost.size(), NoState);
  const auto lengthCost = [&](const AlignedStep& step, std::optional<std::size_t> next, std::size_t nextHeard) {
    return std::min(LengthCap, LengthWeight * lengthMismatch(step, next, nextHeard, secondsPerSixteenth));
  };
  // Entries a - count + 1 … a one after another, of one key.
  const auto joinable = [this](std::size_t a, std::size_t count) {
    for (std::size_t back = 1; back < count; ++back)
      if (a < back || m_sounding[a - back + 1] != m_sounding[a - back] + 1 ||
          m_entries[m_sounding[a - back + 1]].pitchIndex != m_entries[m_sounding[a - back]].pitchIndex)
        return false;
    return true;
  };

  for (std::size_t a = 0; a < entries; ++a) {
    for (std::size_t j = 0; j < heard; ++j) {
      for (std::size_t kind = 0; kind < StepKinds.size(); ++kind) {
        if (!joinable(a, StepEntries[kind]) || j + 1 < StepPieces[kind]) continue;
        const AlignedStep step = StepAt(kind, a, j);
        const double own = pitchCost(step, secondsPerSixteenth);
        if (own == Infinite) continue;
        const std::size_t fa = step.firstEntry;
        const std::size_t fj = step.firstHeard;
        double here = static_cast<double>(fa) * MissCost + extra[fj];
        std::size_t came = NoState;
        for (std::size_t pa = fa >= MaxSkip + 1 ? fa - MaxSkip - 1 : 0; pa < fa; ++pa) {
          for (std::size_t pj = fj >= MaxSkip + 1 ? fj - MaxSkip - 1 : 0; pj < fj; ++pj) {
            const double skips = static_cast<double>(fa - 1 - pa) * MissCost + extra[fj] - extra[pj + 1];
            for (std::size_t pk = 0; pk < StepKinds.size(); ++pk) {
              const double before = cost[id(pk, pa, pj)];
              if (before + skips >= here) continue;
              const double total = before + skips + lengthCost(StepAt(pk, pa, pj), fa, fj);
              if (total < here) {
                here = total;
                came = id(pk, pa, pj);
              }
            }
          }
        }
        cost[id(kind, a, j)] = here + own;
        from[id(kind, a, j)] = came;
      }
    }
  }

  std::size_t end = NoState;
  for (std::size_t kind = 0; kind < StepKinds.size(); ++kind) {
    for (std::size_t a = 0; a < entries; ++a) {
      for (std::size_t j = 0; j < heard; ++j) {
        const double before = cost[id(kind, a, j)];
        if (before == Infinite) continue;
        const double skips = static_cast<double>(entries - 1 - a) * MissCost + extra[heard] - extra[j + 1];
        const double total = before + skips + lengthCost(StepAt(kind, a, j), std::nullopt, heard);
        if (total < best) {
          best = total;
          end = id(kind, a, j);
        }
      }
    }
  }
  if (path) *path = PathTo(end, from, entries, heard);
  return best;
}

std::optional<double> PlayingAligner::MatchedTempo(const std::vector<AlignedStep>& steps,
                                                   double secondsPerSixteenth) const {
  std::vector<double> ratios;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    const AlignedStep& step = steps[i];
    const AlignedStep& next = steps[i + 1];
    if (step.kind != StepKind::Single || next.firstEntry != step.lastEntry + 1 ||
        next.firstHeard != step.lastHeard + 1 || pitchCost(step, secondsPerSixteenth) != 0 ||
        lengthMismatch(step, next.firstEntry, next.firstHeard, secondsPerSixteenth) != 0)
      continue;
    const StepTiming timing = timings(step, next.firstEntry, next.firstHeard).front();
    ratios.push_back(timing.heardSeconds / timing.expectedSixteenths);
  }
  if (ratios.empty()) return std::nullopt;
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle;
}

Alignment PlayingAligner::align() const {
  Alignment alignment;
  if (m_sounding.empty() || m_heard.empty()) return alignment;
  double start = FallbackSecondsPerSixteenth;
  const double codeSpan = m_entries[m_sounding.back()].start - m_entries[m_sounding.front()].start;
  const double heardSpan = m_heard.back().onsetSeconds - m_heard.front().onsetSeconds;
  if (codeSpan > 0 && heardSpan > 0) start = heardSpan / codeSpan;

  double bestCost = Infinite;
  double bestTempo = start;
  for (int step = -TempoSteps; step <= TempoSteps; ++step) {
    const double tempo = start * std::exp(TempoStep * step);
    const double cost = run(tempo, nullptr);
    if (cost < bestCost) {
      bestCost = cost;
      bestTempo = tempo;
    }
  }
  run(bestTempo, &alignment.steps);

  // The lengths' tolerance leaves the cheapest tempo anywhere in a band a
  // few percent wide: the tempo is the median the well-matched notes give,
  // and the path is found again at it.
  for (int round = 0; round < 2; ++round) {
    const std::optional<double> median = MatchedTempo(alignment.steps, bestTempo);
    if (!median) break;
    bestTempo = *median;
    run(bestTempo, &alignment.steps);
  }
  alignment.secondsPerSixteenth = bestTempo;
  return alignment;
}

}  // namespace tonarik
