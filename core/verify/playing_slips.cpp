// Which pitches and lengths an entry may have been typed as.
#include "playing_slips.h"

#include "note_values.h"

namespace tonarik {
namespace {

constexpr float PressSlipCost = 4;    // another press count on the entry's key
constexpr float OtherKeyCost = 6;     // another key a semitone or a tone away
constexpr float StarSlipCost = 6;     // a star more or less
constexpr float OtherLengthCost = 3;  // more, for a length further off

}  // namespace

std::vector<std::pair<int, float>> PitchChoices(const ExpectedEntry& note) {
  std::vector<std::pair<int, float>> choices{{*note.semitone, 0.0f}};
  const auto add = [&](int semitone, float cost) {
    if (semitone < 0 || semitone >= SemitoneCount) return;
    for (const auto& [s, c] : choices)
      if (s == semitone) return;
    choices.emplace_back(semitone, cost);
  };
  for (int presses = 1; presses <= PressCycle(note.pitchIndex); ++presses)
    if (const auto semitone = SemitoneOfPresses(note.pitchIndex, presses)) add(*semitone, PressSlipCost);
  for (const int step : {-1, 1, -2, 2}) add(*note.semitone + step, OtherKeyCost);
  return choices;
}

std::vector<std::pair<std::int16_t, float>> LengthChoices(const ExpectedEntry& entry) {
  const std::int16_t written = entry.lengthIndex;
  std::vector<std::pair<std::int16_t, float>> choices{{written, 0.0f}};
  if (written > 0) choices.emplace_back(static_cast<std::int16_t>(written - 1), StarSlipCost);
  const auto count = static_cast<std::int16_t>(note_values::LengthSixteenthsTable.size());
  if (written + 1 < count) choices.emplace_back(static_cast<std::int16_t>(written + 1), StarSlipCost);
  for (std::int16_t other = 0; other < count; ++other)
    if (other < written - 1 || other > written + 1) choices.emplace_back(other, StarSlipCost + OtherLengthCost);
  return choices;
}

}  // namespace tonarik
