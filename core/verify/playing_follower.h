#pragma once
// Following the code through a recording of the phone's playing: the
// cheapest path through the frames that plays each entry as written, or
// as one of the slips a user's keys make (another press count, a star
// more or less, a → left out, an entry left out or entered twice), every
// slip at a cost. The phone's tempo is the one the path finds, starting
// from the span of the sound against the code's length, so nothing
// assumes the code's tempo.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "expected_entries.h"
#include "playing_evidence.h"

namespace tonarik {

enum class FollowedKind : std::uint8_t {
  AsWritten,  // the entry as the code has it
  Changed,    // the entry with another semitone or length
  Joined,     // the entry and the one before it as one note of their presses together
  NotHeard,   // left out
  Doubled,    // the entry before this step played once more
  Extra,      // a note the code does not have, before the entry
};

struct FollowedStep {
  FollowedKind kind = FollowedKind::AsWritten;
  std::size_t entry = 0;         // the entry played (for Joined the second of the two)
  std::optional<int> semitone;   // what was heard: the semitone of a note,
  std::int16_t lengthIndex = 0;  // and its length by LengthTable
  std::size_t firstFrame = 0;    // the frames it sounds, [firstFrame, endFrame)
  std::size_t endFrame = 0;
  double misfit = 0;  // 0-1: how badly its semitone or silence fits its frames, on the average
};

struct FollowedPlaying {
  std::vector<FollowedStep> steps;  // in the order they sound
  double secondsPerSixteenth = 0;   // the phone's tempo; 0 when nothing sounds
};

// The path through `evidence` for `entries`; empty when the recording has
// no sound or the code no entry. `keepGoing` is asked now and then and
// stops the work when it returns false (the result is then empty).
FollowedPlaying FollowPlaying(std::span<const ExpectedEntry> entries, const PlayingEvidence& evidence,
                              const std::function<bool()>& keepGoing = {});

}  // namespace tonarik
