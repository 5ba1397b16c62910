#pragma once
// The evidence of a phone's playing summed over stretches of frames, in
// constant time each, for the follower's many trials of where a note
// starts and ends.

#include <cstddef>
#include <vector>

#include "playing_evidence.h"

namespace tonarik {

class PlayingFrameSums {
 public:
  explicit PlayingFrameSums(const PlayingEvidence& evidence);

  std::size_t frames() const { return m_frames; }

  // Over frames [a, b), a ≤ b ≤ frames(): what a note of `semitone` costs;
  double note(int semitone, std::size_t a, std::size_t b) const;
  // what silence costs;
  double rest(std::size_t a, std::size_t b) const;
  // what silence or `semitone` ringing on costs, the cheaper of the two in
  // each frame (a ringing frame costs a little more than the note's own);
  double ending(int semitone, std::size_t a, std::size_t b) const;
  // the onset strengths;
  double onsets(std::size_t a, std::size_t b) const;
  // what a note of `semitone` (or silence, for none) costs a frame, on the
  // average, 0-1.
  double misfit(int semitone, std::size_t a, std::size_t b) const;

  // The semitone that fits frame `t` best.
  int bestSemitone(std::size_t t) const { return m_best[t]; }

  // The strongest onset at frame `t` or next to it, 0-1.
  float attack(std::size_t t) const { return m_attack[t]; }
  // Where the attack at frame `t` lies, between frames: the centre of the
  // onset strengths near it, or `t` where there are none.
  double attackCentre(std::size_t t) const;

 private:
  std::size_t m_frames;
  std::vector<double> m_note;  // prefix sums, SemitoneCount a frame
  std::vector<double> m_ending;
  std::vector<double> m_rest;
  std::vector<double> m_onsets;
  std::vector<float> m_onsetAt;
  std::vector<float> m_attack;
  std::vector<int> m_best;
};

}  // namespace tonarik
