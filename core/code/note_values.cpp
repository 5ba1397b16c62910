// A code note's length in sixteenths and its semitone among the phone's 36.
#include "note_values.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "note_tables.h"

namespace tonarik {
namespace {

// LengthTable indexes from the shortest to the longest.
constexpr std::array<std::int16_t, 8> LengthsShortestFirst = {3, 2, 1, 0, 7, 6, 5, 4};

// The octave's semitones as keys: pitch index and sharp. Every black key is
// the sharp of the key below, as the phone enters it.
constexpr std::array<std::array<std::int16_t, 2>, 12> SemitoneKeys = {{
    {0, 0},
    {0, 1},
    {1, 0},
    {1, 1},
    {2, 0},
    {3, 0},
    {3, 1},
    {4, 0},
    {4, 1},
    {5, 0},
    {5, 1},
    {6, 0},
}};

// RegisterTable index of the octaves from C3, C4 and C5.
constexpr std::array<std::int16_t, 3> RegisterOfOctave = {1, 0, 2};

}  // namespace

std::int16_t NearestLength(int sixteenths) {
  std::int16_t best = LengthsShortestFirst.front();
  for (const std::int16_t index : LengthsShortestFirst)
    if (std::abs(LengthSixteenths(index) - sixteenths) < std::abs(LengthSixteenths(best) - sixteenths)) best = index;
  return best;
}

int LengthStep(std::int16_t lengthIndex) {
  for (std::size_t step = 0; step < LengthsShortestFirst.size(); ++step)
    if (LengthsShortestFirst[step] == lengthIndex) return static_cast<int>(step);
  return -1;
}

std::int16_t LengthAtStep(int step) {
  return LengthsShortestFirst[static_cast<std::size_t>(
      std::clamp(step, 0, static_cast<int>(LengthsShortestFirst.size()) - 1))];
}

CodeNote NoteAtSemitone(int semitone, std::int16_t lengthIndex) {
  semitone = std::clamp(semitone, 0, SemitoneCount - 1);
  const auto& key = SemitoneKeys[static_cast<std::size_t>(semitone % 12)];
  return CodeNote{key[0], key[1], RegisterOfOctave[static_cast<std::size_t>(semitone / 12)], lengthIndex};
}

}  // namespace tonarik
