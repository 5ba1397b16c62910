// Which of the semitone and register boxes a pitch leaves open.
#include "choice_availability.h"

#include "note_tables.h"

namespace tonarik {

ChoiceAvailability ChoiceAvailabilityFor(std::int16_t pitchIndex) {
  if (pitchIndex == PitchRest) return {false, false};
  if (pitchIndex == PitchMi || pitchIndex == PitchTi) return {false, true};
  return {true, true};
}

}  // namespace tonarik
