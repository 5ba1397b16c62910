// Prefix sums of the evidence's costs.
#include "playing_frame_sums.h"

#include <algorithm>

#include "note_values.h"

namespace tonarik {
namespace {

// A note ringing on past its length, into a rest or the recording's end,
// costs this for each loud frame: less than a sound where silence should
// be, more than the note's own sound.
constexpr float RingingCost = 0.3f;
constexpr std::size_t AttackReach = 3;  // frames either side of a note's start

}  // namespace

PlayingFrameSums::PlayingFrameSums(const PlayingEvidence& evidence)
    : m_frames(evidence.frames()), m_onsetAt(evidence.onsets) {
  m_note.assign((m_frames + 1) * SemitoneCount, 0);
  m_ending.assign((m_frames + 1) * SemitoneCount, 0);
  m_rest.assign(m_frames + 1, 0);
  m_onsets.assign(m_frames + 1, 0);
  for (std::size_t t = 0; t < m_frames; ++t) {
    const float rest = evidence.restCosts[t];
    for (std::size_t p = 0; p < SemitoneCount; ++p) {
      const float note = evidence.noteCost(t, static_cast<int>(p));
      m_note[(t + 1) * SemitoneCount + p] = m_note[t * SemitoneCount + p] + note;
      const float ringing = note + RingingCost * evidence.loudness[t];
      m_ending[(t + 1) * SemitoneCount + p] = m_ending[t * SemitoneCount + p] + std::min(ringing, rest);
    }
    m_rest[t + 1] = m_rest[t] + rest;
    m_onsets[t + 1] = m_onsets[t] + evidence.onsets[t];
  }
  m_best.assign(m_frames + 1, 0);
  for (std::size_t t = 0; t < m_frames; ++t)
    for (int p = 1; p < SemitoneCount; ++p)
      if (evidence.noteCost(t, p) < evidence.noteCost(t, m_best[t])) m_best[t] = p;
  m_attack.assign(m_frames + 1, 0);
  for (std::size_t t = 0; t < m_frames; ++t) {
    float strongest = evidence.onsets[t];
    if (t > 0) strongest = std::max(strongest, evidence.onsets[t - 1]);
    if (t + 1 < m_frames) strongest = std::max(strongest, evidence.onsets[t + 1]);
    m_attack[t] = strongest;
  }
}

double PlayingFrameSums::note(int semitone, std::size_t a, std::size_t b) const {
  const auto p = static_cast<std::size_t>(semitone);
  return m_note[b * SemitoneCount + p] - m_note[a * SemitoneCount + p];
}

double PlayingFrameSums::rest(std::size_t a, std::size_t b) const { return m_rest[b] - m_rest[a]; }

double PlayingFrameSums::ending(int semitone, std::size_t a, std::size_t b) const {
  const auto p = static_cast<std::size_t>(semitone);
  return m_ending[b * SemitoneCount + p] - m_ending[a * SemitoneCount + p];
}

double PlayingFrameSums::onsets(std::size_t a, std::size_t b) const { return m_onsets[b] - m_onsets[a]; }

double PlayingFrameSums::misfit(int semitone, std::size_t a, std::size_t b) const {
  if (b <= a) return 0;
  return (semitone >= 0 ? note(semitone, a, b) : rest(a, b)) / static_cast<double>(b - a);
}

double PlayingFrameSums::attackCentre(std::size_t t) const {
  double weight = 0, sum = 0;
  for (std::size_t u = t > AttackReach ? t - AttackReach : 0; u <= t + AttackReach && u < m_frames; ++u) {
    weight += m_onsetAt[u];
    sum += m_onsetAt[u] * static_cast<double>(u);
  }
  return weight > 0.5 ? sum / weight : static_cast<double>(t);
}

}  // namespace tonarik
