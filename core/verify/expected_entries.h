#pragma once
// The code's entries as the phone check weighs them: when each starts and
// how long it is in sixteenths, its semitone, and the key pressed for it
// and how many times.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "code_note.h"

namespace tonarik {

// What the code says of one entry, as the alignment needs it.
struct ExpectedEntry {
  double start = 0;             // in sixteenths from the code's start
  double length = 0;            // in sixteenths
  std::optional<int> semitone;  // from C3; none for a rest
  int key = 0;                  // the pitch key '0'-'7' as a number
  int presses = 1;              // how many times it is pressed (its register and sharp)
  std::int16_t pitchIndex = 0;
  std::int16_t lengthIndex = 0;  // by LengthTable
};

std::vector<ExpectedEntry> ExpectedEntries(std::span<const CodeNote> entries);

// The semitone `presses` presses of the key of pitch `pitchIndex` choose,
// the count taken round the key's cycle (6, or 3 for ミ and シ), as the
// phone does.
std::optional<int> SemitoneOfPresses(std::int16_t pitchIndex, int presses);
int PressCycle(std::int16_t pitchIndex);

}  // namespace tonarik
