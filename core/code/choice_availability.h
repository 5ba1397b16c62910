#pragma once
// Which of the two choice boxes accept input for a pitch.

#include <cstdint>

namespace tonarik {

// Whether the semitone box (Combo1) and the register box (Combo2) accept input.
struct ChoiceAvailability {
  bool semitoneEnabled = true;
  bool registerEnabled = true;

  bool operator==(const ChoiceAvailability&) const = default;
};

// ミ and シ have no sharp of their own (E sharp is F, B sharp is C), and a
// rest has neither a sharp nor a register. Any other value, -1 included, enables both boxes.
ChoiceAvailability ChoiceAvailabilityFor(std::int16_t pitchIndex);

}  // namespace tonarik
