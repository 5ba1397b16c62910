// The code's entries with their keys and presses.
#include "expected_entries.h"

#include <algorithm>
#include <array>

#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

// What 1-6 presses of a key choose: register and sharp (RegisterTable,
// SharpTable), as the phone's keys take them; ミ and シ have no sharp.
constexpr std::array<std::array<std::int16_t, 2>, 6> OtherPresses = {{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}};
constexpr std::array<std::int16_t, 3> MiTiPresses = {0, 1, 2};

bool IsMiOrTi(std::int16_t pitchIndex) { return pitchIndex == PitchMi || pitchIndex == PitchTi; }

int PressesOf(const CodeNote& note) {
  if (note.pitchIndex == PitchRest) return 1;
  if (IsMiOrTi(note.pitchIndex)) return note.registerIndex + 1;
  const int registerStart =
      std::array<int, 3>{0, 2, 4}[static_cast<std::size_t>(std::clamp<int>(note.registerIndex, 0, 2))];
  return registerStart + (note.sharpIndex == 1 ? 1 : 0) + 1;
}

}  // namespace

int PressCycle(std::int16_t pitchIndex) {
  if (pitchIndex == PitchRest) return 1;
  return IsMiOrTi(pitchIndex) ? static_cast<int>(MiTiPresses.size()) : static_cast<int>(OtherPresses.size());
}

std::optional<int> SemitoneOfPresses(std::int16_t pitchIndex, int presses) {
  if (pitchIndex < 0 || pitchIndex >= PitchRest || presses < 1) return std::nullopt;
  const int count = (presses - 1) % PressCycle(pitchIndex);
  CodeNote note{pitchIndex, 0, 0, 0};
  if (IsMiOrTi(pitchIndex)) {
    note.registerIndex = MiTiPresses[static_cast<std::size_t>(count)];
  } else {
    note.registerIndex = OtherPresses[static_cast<std::size_t>(count)][0];
    note.sharpIndex = OtherPresses[static_cast<std::size_t>(count)][1];
  }
  return SemitoneOf(note);
}

std::vector<ExpectedEntry> ExpectedEntries(std::span<const CodeNote> entries) {
  std::vector<ExpectedEntry> expected;
  expected.reserve(entries.size());
  double start = 0;
  for (const CodeNote& note : entries) {
    ExpectedEntry entry;
    entry.start = start;
    entry.length = LengthSixteenths(note.lengthIndex);
    entry.semitone = SemitoneOf(note);
    entry.key = note.pitchIndex == PitchRest ? 0 : note.pitchIndex + 1;
    entry.presses = PressesOf(note);
    entry.pitchIndex = note.pitchIndex;
    entry.lengthIndex = note.lengthIndex;
    start += entry.length;
    expected.push_back(entry);
  }
  return expected;
}

}  // namespace tonarik
