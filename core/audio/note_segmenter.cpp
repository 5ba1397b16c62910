// Cutting a recording's pitch frames into notes.
#include "note_segmenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pitch_contour.h"

namespace tonarik {
namespace {

// The semitones a note may take: around the tracker's range (70-2500 Hz).
constexpr int LowestState = 36;
constexpr int HighestState = 100;
constexpr int StateCount = HighestState - LowestState + 2;  // the semitones and the rest
constexpr int Rest = StateCount - 1;

// The costs of the path through the states, in squared semitones a frame:
// a frame away from its state costs the square of the distance, at most
// FarCost (an octave slip of the tracker costs no more than any miss); a
// voiced frame in the rest or an unvoiced one in a note cost as much; and
// every change of state costs; a silent one in a note costs more than a
// rest before and after it. Vibrato of ±40 cents stays cheaper in its
// note than in the neighbour's, a scoop into a note is too short to pay for
// a change, and a gap of two frames or more pays for a rest.
constexpr double FarCost = 1.5;
constexpr double VoicedRestCost = 1.5;
constexpr double UnvoicedNoteCost = 2.0;
constexpr double SilentNoteCost = 4.0;  // a single silent frame ends a note: a repeat's gap may be 10 ms
constexpr double NoteChangeCost = 3.0;
constexpr double RestChangeCost = 1.5;

constexpr int MedianFrames = 5;  // pitch smoothing, against single frames an octave off

// The tracker may slip an octave for a while (a piano's or a flute's attack,
// the blips between notes); a jump of an octave that is back within this
// much is a slip, not a note, and the frames are folded to the pitch around
// them, which the median over this much (both sides) gives.
constexpr double OctaveSlipSeconds = 0.08;
// A note an octave from the pitch around it where at least this share of
// its frames was folded: the tracker was unsure of its octave.
constexpr double UnsureFoldedShare = 0.25;
// Two notes overlapping sound at a period common to both for at most this long.
constexpr double CommonPeriodSeconds = 0.15;
// A frame this periodic is sure; one less so takes the pitch of the sure
// frames within this much when it is far from them.
constexpr double SurePeriodicity = 0.9;
constexpr double UnsureReachSeconds = 0.1;
// A legato repeat's brief dip: this far under the note's brief level, with
// no dip of the smaller depth within the time either side.
constexpr double BriefDipDb = 10;
constexpr double BriefDipSmallDb = 5;
constexpr double BriefDipAloneSeconds = 0.2;

// A note as frames [first, last), and whether it starts with an attack of
// its own (after a rest or a sharp rise) rather than straight out of the
// note before.
struct FrameNote {
  std::size_t first = 0;
  std::size_t last = 0;
  bool attacked = true;
  int pitch = 0;
  bool octaveUnsure = false;
};

// The cheapest path of states through the frames (Viterbi).

std::vector<int> CheapestStates(const std::vector<FrameKind>& kinds, const std::vector<double>& pitch,
                                const std::vector<double>& weight) {
  const std::size_t count = kinds.size();
  std::vector<std::array<std::uint8_t, StateCount>> from(count);
  std::array<double, StateCount> cost{};
  cost.fill(RestChangeCost);
  cost[Rest] = 0;
  std::array<double, StateCount> next{};
  for (std::size_t i = 0; i < count; ++i) {
    // The best and second-best note to come from, so that each note finds
    // the best other than itself.
    int best = -1;
    int second = -1;
    for (int s = 0; s < Rest; ++s) {
      if (best < 0 || cost[s] < cost[best]) {
        second = best;
        best = s;
      } else if (second < 0 || cost[s] < cost[second]) {
        second = s;
      }
    }
    for (int s = 0; s < StateCount; ++s) {
      double here = 0;
      if (s == Rest) {
        here = kinds[i] == FrameKind::Voiced ? VoicedRestCost : 0;
      } else if (kinds[i] == FrameKind::Voiced) {
        const double distance = pitch[i] - (LowestState + s);
        here = weight[i] * std::min(distance * distance, FarCost);
      } else {
        here = kinds[i] == FrameKind::Silent ? SilentNoteCost : UnvoicedNoteCost;
      }
      int came = s;
      double total = cost[s];
      if (s == Rest) {
        if (cost[best] + RestChangeCost < total) {
          came = best;
          total = cost[best] + RestChangeCost;
        }
      } else {
        if (cost[Rest] + RestChangeCost < total) {
          came = Rest;
          total = cost[Rest] + RestChangeCost;
        }
        const int other = best == s ? second : best;
        if (cost[other] + NoteChangeCost < total) {
          came = other;
          total = cost[other] + NoteChangeCost;
        }
      }
      next[s] = total + here;
      from[i][static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(came);
    }
    // Keep the sums small over ten minutes of frames.
    const double lowest = *std::min_element(next.begin(), next.end());
    for (int s = 0; s < StateCount; ++s) cost[s] = next[s] - lowest;
  }
  std::vector<int> states(count, Rest);
  if (count == 0) return states;
  int state = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  for (std::size_t i = count; i-- > 0;) {
    states[i] = state;
    state = from[i][static_cast<std::size_t>(state)];
  }
  return states;
}

// Frames inside [first, last) where the same pitch is struck anew without
// a silence between: the level stays well under the note's own for a
// while and comes back. A tremolo's dips (a whistle's, say) are as deep but
// brief, so the time under decides.
std::vector<std::size_t> RepeatedAttacks(const std::vector<double>& level, std::size_t first, std::size_t last,
                                         double dipDb, std::size_t dipFrames) {
  std::vector<std::size_t> attacks;
  std::vector<double> own(level.begin() + static_cast<std::ptrdiff_t>(first),
                          level.begin() + static_cast<std::ptrdiff_t>(last));
  const double under = Median(own) - dipDb;
  const double back = under + dipDb / 2;
  bool seenLoud = false;
  for (std::size_t i = first; i < last;) {
    if (level[i] >= under) {
      seenLoud = seenLoud || level[i] >= back;
      ++i;
      continue;
    }
    std::size_t end = i;
    std::size_t deepest = i;
    while (end < last && level[end] < under) {
      if (level[end] < level[deepest]) deepest = end;
      ++end;
    }
    bool comesBack = false;
    for (std::size_t j = end; j < last && !comesBack; ++j) comesBack = level[j] >= back;
    if (seenLoud && comesBack && end - i >= dipFrames) {
      attacks.push_back(deepest);
      seenLoud = false;
    }
    i = end;
  }
  return attacks;
}

// How much each frame's distance from a note counts: less in the first
// frames after a frame that was not voiced.
std::vector<double> OnsetWeights(const GatedFrames& gated, std::size_t onsetFrames, double onsetWeight) {
  std::vector<double> weight(gated.kinds.size(), 1.0);
  std::size_t sinceOnset = onsetFrames;
  for (std::size_t i = 0; i < weight.size(); ++i) {
    sinceOnset = gated.voiced(i) ? sinceOnset + 1 : 0;
    if (sinceOnset <= onsetFrames) weight[i] = onsetWeight;
  }
  return weight;
}

// Runs of one note state, split again where the level strikes anew.
// Frames inside [first, last) where a legato repeat strikes anew: the
// brief level drops far under the note's for a moment (a consonant, the
// new start of a bow or a breath) where no other dip is near. A tremolo
// dips as far, but again and again.
std::vector<std::size_t> BriefAttacks(const std::vector<double>& briefLevel, std::size_t first, std::size_t last,
                                      std::size_t aloneFrames, std::size_t shortest) {
  std::vector<double> own(briefLevel.begin() + static_cast<std::ptrdiff_t>(first),
                          briefLevel.begin() + static_cast<std::ptrdiff_t>(last));
  const double median = Median(own);
  std::vector<std::size_t> deep;     // the deepest frame of each dip far under
  std::vector<std::size_t> shallow;  // of each dip at all
  for (std::size_t i = first; i < last;) {
    if (briefLevel[i] >= median - BriefDipSmallDb) {
      ++i;
      continue;
    }
    std::size_t deepest = i;
    for (; i < last && briefLevel[i] < median - BriefDipSmallDb; ++i)
      if (briefLevel[i] < briefLevel[deepest]) deepest = i;
    shallow.push_back(deepest);
    if (briefLevel[deepest] < median - BriefDipDb) deep.push_back(deepest);
  }
  std::vector<std::size_t> attacks;
  for (const std::size_t dip : deep) {
    if (dip < first + shortest || dip + shortest > last) continue;
    const bool alone = std::none_of(shallow.begin(), shallow.end(), [&](std::size_t other) {
      return other != dip && (other > dip ? other - dip : dip - other) < aloneFrames;
    });
    if (alone) attacks.push_back(dip);
  }
  return attacks;
}

// The attacks of both kinds in order, one where they meet.
std::vector<std::size_t> Attacks(const GatedFrames& gated, std::size_t first, std::size_t last,
                                 const SegmenterSettings& settings, std::size_t dipFrames, std::size_t aloneFrames,
                                 std::size_t shortest) {
  std::vector<std::size_t> attacks = RepeatedAttacks(gated.level, first, last, settings.repeatDipDb, dipFrames);
  if (!settings.repeatsFromBriefDips) return attacks;
  for (const std::size_t brief : BriefAttacks(gated.briefLevel, first, last, aloneFrames, shortest))
    if (std::none_of(attacks.begin(), attacks.end(),
                     [&](std::size_t at) { return (at > brief ? at - brief : brief - at) < dipFrames + shortest; }))
      attacks.push_back(brief);
  std::sort(attacks.begin(), attacks.end());
  return attacks;
}

std::vector<FrameNote> NotesOfStates(const std::vector<int>& states, const GatedFrames& gated,
                                     const SegmenterSettings& settings, std::size_t dipFrames, std::size_t aloneFrames,
                                     std::size_t shortest) {
  std::vector<FrameNote> notes;
  const std::size_t count = states.size();
  for (std::size_t i = 0; i < count;) {
    if (states[i] == Rest) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < count && states[end] == states[i]) ++end;
    std::size_t start = i;
    bool attacked = i == 0 || states[i - 1] == Rest;
    for (std::size_t attack : Attacks(gated, i, end, settings, dipFrames, aloneFrames, shortest)) {
      notes.push_back({start, attack, attacked, 0});
      start = attack;
      attacked = true;
    }
    notes.push_back({start, end, attacked, 0});
    i = end;
  }
  return notes;
}

// A note too short to be one is a glide into the next (its onset is the
// next note's), or else out of the one before, or else dropped.
std::vector<FrameNote> WithoutShortNotes(std::vector<FrameNote> notes, std::size_t shortest) {
  std::vector<FrameNote> kept;
  for (std::size_t n = 0; n < notes.size(); ++n) {
    FrameNote note = notes[n];
    if (note.last - note.first >= shortest) {
      kept.push_back(note);
      continue;
    }
    const bool joinsNext = n + 1 < notes.size() && notes[n + 1].first == note.last && !notes[n + 1].attacked;
    const bool joinsPrevious = !kept.empty() && kept.back().last == note.first && !note.attacked;
    if (joinsNext) {
      notes[n + 1].first = note.first;
      notes[n + 1].attacked = note.attacked;
    } else if (joinsPrevious) {
      kept.back().last = note.last;
    }
  }
  return kept;
}

// The pitch of a note from its steady middle half, past a scoop at its
// start; unsure of its octave where many of its frames were folded.
void SetPitches(std::vector<FrameNote>& notes, const GatedFrames& gated, const std::vector<double>& pitch,
                const std::vector<bool>& folded) {
  std::vector<double> middle;
  for (FrameNote& note : notes) {
    middle.clear();
    const std::size_t length = note.last - note.first;
    for (std::size_t i = note.first + length / 4; i < note.last - length / 4; ++i)
      if (gated.voiced(i)) middle.push_back(pitch[i]);
    if (middle.empty())
      for (std::size_t i = note.first; i < note.last; ++i)
        if (gated.voiced(i)) middle.push_back(pitch[i]);
    note.pitch = static_cast<int>(std::lround(Median(middle)));
    std::size_t voiced = 0;
    std::size_t slipped = 0;
    for (std::size_t i = note.first; i < note.last; ++i) {
      voiced += gated.voiced(i) ? 1 : 0;
      slipped += folded[i] ? 1 : 0;
    }
    note.octaveUnsure = voiced > 0 && static_cast<double>(slipped) >= UnsureFoldedShare * static_cast<double>(voiced);
  }
}

}  // namespace

std::vector<SungNote> SegmentNotes(std::span<const PitchFrame> frames, double hopSeconds,
                                   const SegmenterSettings& settings) {
  std::vector<SungNote> result;
  if (frames.empty() || !(hopSeconds > 0)) return result;
  const auto framesOf = [hopSeconds](double seconds) {
    return static_cast<std::size_t>(std::max(1.0, std::round(seconds / hopSeconds)));
  };

  const GatedFrames gated = GateFrames(frames, settings);
  std::vector<double> pitch = VoicedMedian(gated, gated.pitch, MedianFrames / 2);
  std::vector<bool> folded = settings.foldOctaveSlips ? FoldOctaveSlips(gated, pitch, framesOf(OctaveSlipSeconds))
                                                      : std::vector<bool>(pitch.size(), false);
  if (settings.foldCommonPeriods) FoldCommonPeriods(gated, pitch, folded, framesOf(CommonPeriodSeconds));
  if (settings.steadyUnsureFrames) SteadyUnsureFrames(gated, pitch, framesOf(UnsureReachSeconds), SurePeriodicity);
  if (!TakeOffTuning(gated, pitch)) return result;

  const std::vector<int> states =
      CheapestStates(gated.kinds, settings.centreVibrato ? VibratoCentred(gated, pitch, hopSeconds) : pitch,
                     OnsetWeights(gated, framesOf(settings.onsetSeconds), settings.onsetWeight));
  std::vector<FrameNote> notes =
      WithoutShortNotes(NotesOfStates(states, gated, settings, framesOf(settings.repeatDipSeconds),
                                      framesOf(BriefDipAloneSeconds), framesOf(settings.shortestNoteSeconds)),
                        framesOf(settings.shortestNoteSeconds));
  SetPitches(notes, gated, pitch, folded);

  for (const FrameNote& note : notes) {
    const double end = frames[note.last - 1].timeSeconds + hopSeconds - settings.delaySeconds;
    if (!result.empty() && !note.attacked && result.back().midiPitch == note.pitch) {
      result.back().endSeconds = end;
      result.back().octaveUnsure = result.back().octaveUnsure || note.octaveUnsure;
      continue;
    }
    // An onset at the very start may come out just before it.
    result.push_back({frames[note.first].timeSeconds - settings.delaySeconds, end, note.pitch, note.octaveUnsure});
  }
  return result;
}

}  // namespace tonarik
