#include "choice_availability.h"

#include "note_tables.h"

namespace tonarik {

ChoiceAvailability UpdateChoiceBoxes(std::int16_t pitchIndex) {
  if (pitchIndex == PitchRest) return {false, false};
  if (pitchIndex == PitchMi || pitchIndex == PitchTi) return {false, true};
  return {true, true};
}

}  // namespace tonarik
