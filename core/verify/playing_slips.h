#pragma once
// The slips a user's keys make on one entry, each with what it costs the
// follower to name it: in frames of a wrong note, so a slip must explain
// some frames of sound better than the entry as written does before it
// is named, and a note heard slightly off or a little long never is.

#include <cstdint>
#include <utility>
#include <vector>

#include "expected_entries.h"

namespace tonarik {

inline constexpr float JoinedSlipCost = 5;  // a → left out
inline constexpr float LeftOutCost = 6;
inline constexpr float DoubledCost = 5;
inline constexpr float ExtraCost = 8;  // a note of the code's own is likelier than one it lacks

// The semitones a note may be heard as, with their costs: as written (0),
// another press count of its key, another key a semitone or a tone off.
std::vector<std::pair<int, float>> PitchChoices(const ExpectedEntry& note);

// The lengths (LengthTable indexes) an entry may be heard as, with their
// costs: as written (0), a star more or less, any other.
std::vector<std::pair<std::int16_t, float>> LengthChoices(const ExpectedEntry& entry);

}  // namespace tonarik
