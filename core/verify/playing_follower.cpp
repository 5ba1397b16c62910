// The cheapest path of the code's entries and their slips through the
// frames of a recording: a segmental dynamic programme, layer by layer of
// entries played, over the frames where each layer may end.
#include "playing_follower.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "note_values.h"
#include "playing_frame_sums.h"
#include "playing_slips.h"

namespace tonarik {
namespace {

constexpr std::array<std::int16_t, 4> ExtraLengths = {3, 2, 1, 0};  // a sixteenth to a quarter, by LengthTable
// A length against the written one costs this times the square of how far
// it is off, in frames over its spread: a frame and a half, and 3 % of the
// length. A boundary strays by a frame or two whatever the length, so a
// star's change shows on a long note as on a short one.
constexpr double LengthWeight = 4;
constexpr double LengthSpreadFrames = 1.5;
constexpr double LengthSpreadShare = 0.03;
// The phone ends each note a sixteenth of its length early (the tail may
// ring on in the room); an attack inside a note's sound costs this much
// for each frame of it (one attack is some four frames), past the note's
// own attack. A held tone may beat, its level rising as sharply as an
// attack several times a second: there an attack tells less.
constexpr double GapShare = 1.0 / 16;
constexpr double HeldInnerAttackCost = 0.3;
constexpr double DyingInnerAttackCost = 1;
constexpr std::size_t OwnAttackFrames = 4;
// A length is looked for between these shares of its written length.
constexpr double ShortestShare = 0.55;
constexpr double LongestShare = 1.6;
// A note starts on an attack: a repeat of the same pitch has nothing else
// to show where it starts.
constexpr float RepeatAttackCost = 3;
constexpr float ChangeAttackCost = 4;
// Each layer's frames lie within this many sixteenths (and frames) of
// where the code's lengths at the heard tempo put them: room for the
// slips' shifts.
constexpr double BandSixteenths = 16;
constexpr double BandFrames = 40;
// The tempo is taken again from the path when it moved by more than this,
// a few times at most.
constexpr double TempoSettled = 0.005;
constexpr int TempoRounds = 3;
// A code far longer than any phone holds, against a long recording, would
// take more memory than the check is worth (12 bytes a cell): it is taken
// as matching nothing.
constexpr double MostCells = 16e6;
constexpr std::array<double, 5> TriedTempoShares = {1.0, 0.9, 0.95, 1.05, 1.1};
constexpr double SlowestFramesPerSixteenth = 3;
constexpr double FastestFramesPerSixteenth = 60;

constexpr float Infinite = std::numeric_limits<float>::infinity();

struct Back {
  std::uint32_t from = 0;  // the frame the step started at
  FollowedKind kind = FollowedKind::AsWritten;
  std::int8_t semitone = -1;
  std::int8_t lengthIndex = 0;
  std::uint8_t layers = 1;  // how many layers back the step started: 0 for a doubled entry, 2 for a joined one
};

struct Layer {
  std::size_t lo = 0;  // frames lo … hi
  std::size_t hi = 0;
  std::vector<float> cost;
  std::vector<Back> back;
  float& at(std::size_t t) { return cost[t - lo]; }
  bool holds(std::size_t t) const { return t >= lo && t <= hi; }
};

class Follower {
 public:
  Follower(std::span<const ExpectedEntry> entries, const PlayingEvidence& evidence)
      : m_entries(entries), m_evidence(evidence), m_sums(evidence), m_frames(evidence.frames()),
        m_innerAttackCost(DyingInnerAttackCost + evidence.held * (HeldInnerAttackCost - DyingInnerAttackCost)) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].semitone) {
        m_firstNote = std::min(m_firstNote, i);
        m_lastNote = i;
      }
  }

  // The first and last loud frames: where the melody sounds.
  bool findSound() {
    const auto loud = [&](std::size_t t) { return m_evidence.loudness[t] >= 0.5f; };
    std::size_t first = 0;
    while (first < m_frames && !loud(first)) ++first;
    if (first == m_frames) return false;
    std::size_t last = m_frames - 1;
    while (last > first && !loud(last)) --last;
    m_firstSound = first;
    m_lastSound = last + 1;
    return true;
  }

  // The tempo the span of the sound gives against the code's notes from
  // the first note's start to the last note's end: rests before and after
  // them sound as the recording's own silence.
  double spanFramesPerSixteenth() const {
    const ExpectedEntry& last = m_entries.back();
    const double sounding = m_firstNote > m_lastNote
                                ? last.start + last.length
                                : m_entries[m_lastNote].start + m_entries[m_lastNote].length - firstNoteStart();
    return std::clamp(static_cast<double>(m_lastSound - m_firstSound) / std::max(sounding, 1.0),
                      SlowestFramesPerSixteenth, FastestFramesPerSixteenth);
  }

  // The path at `framesPerSixteenth`, the band placed at `bandFramesPerSixteenth`.
  std::vector<FollowedStep> follow(double framesPerSixteenth, double bandFramesPerSixteenth,
                                   const std::function<bool()>& keepGoing) {
    m_tau = framesPerSixteenth;
    placeLayers(bandFramesPerSixteenth);
    Layer& first = m_layers.front();
    for (std::size_t t = first.lo; t <= first.hi; ++t) {
      first.at(t) = static_cast<float>(m_sums.rest(0, t));  // the lead-in: silence before the first entry
    }
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (keepGoing && i % 16 == 0 && !keepGoing()) return {};
      if (i > 0) {
        relaxDoubled(i);
        relaxExtra(i);
      }
      extend(i);
    }
    relaxDoubled(count);
    return path();
  }

  // How many cells the layers take at `bandTau`: the memory the path needs.
  double cellsAt(double bandTau) const {
    const double width = std::min(2 * (BandSixteenths * bandTau + BandFrames) + 1, static_cast<double>(m_frames + 1));
    return width * static_cast<double>(m_entries.size() + 1);
  }

  // What the last path cost.
  double cost() const { return m_cost; }

  // The tempo of the path: the slope of its notes' starts against where
  // the lengths heard put them, by least squares. The starts are where the
  // attacks are, which the lengths the path was found with do not move; a
  // note cut by the recording's start has none.
  std::optional<double> pathFramesPerSixteenth(const std::vector<FollowedStep>& steps) const {
    double at = 0;
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const FollowedStep& step : steps) {
      if (step.kind == FollowedKind::AsWritten && step.semitone && step.firstFrame > 0) {
        const double y = m_sums.attackCentre(step.firstFrame);
        n += 1, sumX += at, sumY += y, sumXX += at * at, sumXY += at * y;
      }
      if (step.kind != FollowedKind::NotHeard) at += LengthSixteenths(step.lengthIndex);
    }
    const double spread = n * sumXX - sumX * sumX;
    if (n < 2 || spread <= 0) return std::nullopt;
    return (n * sumXY - sumX * sumY) / spread;
  }

 private:
  void placeLayers(double bandTau) {
    const std::size_t count = m_entries.size();
    m_layers.assign(count + 1, {});
    const double reach = BandSixteenths * bandTau + BandFrames;
    double start = -firstNoteStart();
    for (std::size_t i = 0; i <= count; ++i) {
      const double centre = static_cast<double>(m_firstSound) + start * bandTau;
      Layer& layer = m_layers[i];
      layer.lo = static_cast<std::size_t>(std::clamp(centre - reach, 0.0, static_cast<double>(m_frames)));
      layer.hi = static_cast<std::size_t>(std::clamp(centre + reach, 0.0, static_cast<double>(m_frames)));
      if (i == 0) layer.lo = 0;
      if (i == count) layer.hi = m_frames;
      layer.cost.assign(layer.hi - layer.lo + 1, Infinite);
      layer.back.assign(layer.hi - layer.lo + 1, {});
      if (i < count) start += m_entries[i].length;
    }
  }

  // Whether entry `i` is a rest before the first note or after the last:
  // the recording's own silence, which may be as long as it likes.
  bool outsideNotes(std::size_t i) const { return i < m_firstNote || i > m_lastNote; }

  // Where the first note starts, in sixteenths: the first sound is heard there.
  double firstNoteStart() const { return m_firstNote < m_entries.size() ? m_entries[m_firstNote].start : 0; }

  // A note of `sixteenths` over frames [a, b): its sound, then the gap the
  // phone leaves before the next note, which may be silent or ring on, and
  // no attack inside it.
  double noteSum(int semitone, int sixteenths, std::size_t a, std::size_t b) const {
    const std::size_t gap =
        std::min(b - a - 1, static_cast<std::size_t>(std::lround(sixteenths * m_tau * GapShare)) + 1);
    const std::size_t end = b - gap;
    const std::size_t innerFrom = std::min(end, a + OwnAttackFrames);
    const double inner = end > innerFrom ? m_sums.onsets(innerFrom, end) : 0;
    return m_sums.note(semitone, a, end) + m_sums.ending(semitone, end, b) + m_innerAttackCost * inner;
  }

  float lengthCost(std::size_t frames, int sixteenths) const {
    const double expected = sixteenths * m_tau;
    const double off = (static_cast<double>(frames) - expected) / (LengthSpreadFrames + LengthSpreadShare * expected);
    return static_cast<float>(LengthWeight * off * off);
  }

  std::size_t shortest(int sixteenths) const {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(ShortestShare * sixteenths * m_tau)));
  }
  std::size_t longest(int sixteenths) const {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(LongestShare * sixteenths * m_tau)));
  }

  void relax(std::size_t layerIndex, std::size_t t, float cost, const Back& back) {
    Layer& layer = m_layers[layerIndex];
    if (!layer.holds(t) || cost >= layer.at(t)) return;
    layer.at(t) = cost;
    layer.back[t - layer.lo] = back;
  }

  float attackCost(std::size_t a, bool repeat) const {
    return (repeat ? RepeatAttackCost : ChangeAttackCost) * (1 - m_sums.attack(a));
  }

  bool repeatsBefore(std::size_t i) const {
    return i > 0 && m_entries[i].semitone && m_entries[i - 1].semitone == m_entries[i].semitone;
  }

  // A note of `semitone` and `sixteenths` from frame `a`, into layer `to`.
  void playNote(std::size_t to, std::size_t a, float base, int semitone, int sixteenths, const Back& back) {
    const Layer& target = m_layers[to];
    for (std::size_t d = shortest(sixteenths), end = longest(sixteenths); d <= end; ++d) {
      const std::size_t b = a + d;
      if (b > target.hi) break;
      if (b < target.lo) continue;
      relax(to, b, base + lengthCost(d, sixteenths) + static_cast<float>(noteSum(semitone, sixteenths, a, b)), back);
    }
  }

  // A rest of `sixteenths` from frame `a`, into layer `to`; the note
  // before it (`ringing`) may ring on into it.
  void playRest(std::size_t to, std::size_t a, float base, int sixteenths, std::optional<int> ringing,
                const Back& back) {
    const Layer& target = m_layers[to];
    for (std::size_t d = shortest(sixteenths), end = longest(sixteenths); d <= end; ++d) {
      const std::size_t b = a + d;
      if (b > target.hi) break;
      if (b < target.lo) continue;
      const double silence = ringing ? m_sums.ending(*ringing, a, b) : m_sums.rest(a, b);
      relax(to, b, base + lengthCost(d, sixteenths) + static_cast<float>(silence), back);
    }
  }

  // Every step out of layer `i`: entry i played, changed, left out, or
  // joined with the next.
  void extend(std::size_t i) {
    Layer& layer = m_layers[i];
    const ExpectedEntry& entry = m_entries[i];
    const auto from = [](std::size_t a, FollowedKind kind, int semitone, int length, int layers) {
      return Back{static_cast<std::uint32_t>(a), kind, static_cast<std::int8_t>(semitone),
                  static_cast<std::int8_t>(length), static_cast<std::uint8_t>(layers)};
    };
    const auto pitches = entry.semitone ? PitchChoices(entry) : std::vector<std::pair<int, float>>{};
    const auto lengths = LengthChoices(entry);
    const bool joins = i + 1 < m_entries.size() && entry.semitone && m_entries[i + 1].semitone &&
                       m_entries[i + 1].pitchIndex == entry.pitchIndex;
    const int joined =
        joins ? SemitoneOfPresses(entry.pitchIndex, entry.presses + m_entries[i + 1].presses).value_or(-1) : -1;
    for (std::size_t a = layer.lo; a <= layer.hi; ++a) {
      const float here = layer.at(a);
      if (!(here < Infinite)) continue;
      relax(i + 1, a, here + (outsideNotes(i) ? 0 : LeftOutCost),
            from(a, FollowedKind::NotHeard, -1, entry.lengthIndex, 1));
      if (!entry.semitone) {
        for (const auto& [length, cost] : lengths)
          playRest(i + 1, a, here + cost, LengthSixteenths(length), i > 0 ? m_entries[i - 1].semitone : std::nullopt,
                   from(a, cost > 0 ? FollowedKind::Changed : FollowedKind::AsWritten, -1, length, 1));
        continue;
      }
      const float attack = attackCost(a, repeatsBefore(i));
      for (const auto& [semitone, cost] : pitches)
        playNote(i + 1, a, here + attack + cost, semitone, static_cast<int>(entry.length),
                 from(a, cost > 0 ? FollowedKind::Changed : FollowedKind::AsWritten, semitone, entry.lengthIndex, 1));
      for (std::size_t l = 1; l < lengths.size(); ++l)
        playNote(i + 1, a, here + attack + lengths[l].second, *entry.semitone, LengthSixteenths(lengths[l].first),
                 from(a, FollowedKind::Changed, *entry.semitone, lengths[l].first, 1));
      if (joined >= 0)
        playNote(i + 2, a, here + attackCost(a, false) + JoinedSlipCost, joined,
                 static_cast<int>(m_entries[i + 1].length),
                 from(a, FollowedKind::Joined, joined, m_entries[i + 1].lengthIndex, 2));
    }
  }

  // Entry `i - 1` played once more, from any frame of layer i.
  void relaxDoubled(std::size_t i) {
    Layer& layer = m_layers[i];
    const ExpectedEntry& entry = m_entries[i - 1];
    for (std::size_t a = layer.lo; a <= layer.hi; ++a) {
      const float here = layer.at(a);
      if (!(here < Infinite) || layer.back[a - layer.lo].kind == FollowedKind::Doubled) continue;
      const Back back{static_cast<std::uint32_t>(a), FollowedKind::Doubled,
                      static_cast<std::int8_t>(entry.semitone.value_or(-1)),
                      static_cast<std::int8_t>(entry.lengthIndex), 0};
      if (entry.semitone)
        playNote(i, a, here + DoubledCost + attackCost(a, true), *entry.semitone, static_cast<int>(entry.length), back);
      else
        playRest(i, a, here + DoubledCost, static_cast<int>(entry.length), std::nullopt, back);
    }
  }

  // A note the code does not have before entry `i`, from any frame of
  // layer i: its semitone the one that fits its middle best, its length
  // a sixteenth to a quarter.
  void relaxExtra(std::size_t i) {
    Layer& layer = m_layers[i];
    for (std::size_t a = layer.lo; a <= layer.hi; ++a) {
      const float here = layer.at(a);
      const FollowedKind before = layer.back[a - layer.lo].kind;
      if (!(here < Infinite) || before == FollowedKind::Doubled || before == FollowedKind::Extra) continue;
      for (const std::int16_t length : ExtraLengths) {
        const int sixteenths = LengthSixteenths(length);
        for (std::size_t d = shortest(sixteenths), end = longest(sixteenths); d <= end; ++d) {
          const std::size_t b = a + d;
          if (b > layer.hi) break;
          const int semitone = m_sums.bestSemitone(a + d / 2);
          const Back back{static_cast<std::uint32_t>(a), FollowedKind::Extra, static_cast<std::int8_t>(semitone),
                          static_cast<std::int8_t>(length), 0};
          relax(i, b,
                here + ExtraCost + attackCost(a, false) + lengthCost(d, sixteenths) +
                    static_cast<float>(noteSum(semitone, sixteenths, a, b)),
                back);
        }
      }
    }
  }

  std::vector<FollowedStep> path() {
    const Layer& last = m_layers.back();
    float best = Infinite;
    std::size_t end = 0;
    // After the last entry the recording holds silence, or the last note
    // played ringing on.
    for (std::size_t t = last.lo; t <= last.hi; ++t) {
      const Back& ending = last.back[t - last.lo];
      const bool rings = ending.kind != FollowedKind::NotHeard && ending.semitone >= 0;
      const double tail = rings ? m_sums.ending(ending.semitone, t, m_frames) : m_sums.rest(t, m_frames);
      const float total = last.cost[t - last.lo] + static_cast<float>(tail);
      if (total < best) best = total, end = t;
    }
    std::vector<FollowedStep> steps;
    m_cost = best;
    if (!(best < Infinite)) return steps;
    std::size_t layerIndex = m_layers.size() - 1;
    std::size_t t = end;
    while (layerIndex > 0) {
      const Layer& layer = m_layers[layerIndex];
      const Back& back = layer.back[t - layer.lo];
      FollowedStep step;
      step.kind = back.kind;
      // A doubled entry is the one before the layer, a joined one the
      // second, an extra note is before the layer's entry.
      step.entry = back.kind == FollowedKind::Extra ? layerIndex : layerIndex - 1;
      if (back.semitone >= 0) step.semitone = back.semitone;
      step.lengthIndex = back.lengthIndex;
      step.firstFrame = back.from;
      step.endFrame = t;
      step.misfit = m_sums.misfit(back.semitone, back.from, t);
      steps.push_back(step);
      layerIndex -= back.layers;
      t = back.from;
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
  }

  std::span<const ExpectedEntry> m_entries;
  const PlayingEvidence& m_evidence;
  PlayingFrameSums m_sums;
  std::size_t m_frames;
  double m_innerAttackCost;
  std::vector<Layer> m_layers;
  std::size_t m_firstNote = static_cast<std::size_t>(-1);  // none: every entry a rest
  std::size_t m_lastNote = 0;
  std::size_t m_firstSound = 0;
  std::size_t m_lastSound = 0;
  double m_tau = 1;
  double m_cost = 0;
};

}  // namespace

FollowedPlaying FollowPlaying(std::span<const ExpectedEntry> entries, const PlayingEvidence& evidence,
                              const std::function<bool()>& keepGoing) {
  FollowedPlaying result;
  if (entries.empty() || evidence.frames() == 0) return result;
  Follower follower(entries, evidence);
  if (!follower.findSound()) return result;
  // The span of the sound misjudges the tempo by the slips' lengths: the
  // path is tried at a few tempos around it, and the cheapest taken on.
  const double band = follower.spanFramesPerSixteenth();
  if (follower.cellsAt(band * TriedTempoShares.back()) > MostCells) return result;
  double tau = band;
  std::vector<FollowedStep> steps;
  double cheapest = std::numeric_limits<double>::infinity();
  for (const double share : TriedTempoShares) {
    std::vector<FollowedStep> tried = follower.follow(band * share, band * share, keepGoing);
    if (!tried.empty() && follower.cost() < cheapest) {
      cheapest = follower.cost();
      tau = band * share;
      steps = std::move(tried);
    }
  }
  const double bandTau = tau;
  for (int round = 0; round < TempoRounds && !steps.empty(); ++round) {
    const std::optional<double> heard = follower.pathFramesPerSixteenth(steps);
    if (!heard || std::abs(*heard / tau - 1) <= TempoSettled) break;
    tau = std::clamp(*heard, SlowestFramesPerSixteenth, FastestFramesPerSixteenth);
    steps = follower.follow(tau, bandTau, keepGoing);
  }
  if (keepGoing && !keepGoing()) return result;
  result.steps = std::move(steps);
  result.secondsPerSixteenth = result.steps.empty() ? 0 : tau * evidence.hopSeconds;
  return result;
}

}  // namespace tonarik
