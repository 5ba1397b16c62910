// A code note's length in sixteenths and its semitone among the phone's 36.
#include "note_values.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "note_tables.h"

namespace tonarik {
namespace {

// Lengths in sixteenth notes, by LengthTable's order.
constexpr std::array<int, 8> LengthSixteenthsTable = {4, 3, 2, 1, 16, 12, 8, 6};

// LengthTable indexes from the shortest to the longest.
constexpr std::array<std::int16_t, 8> LengthsShortestFirst = {3, 2, 1, 0, 7, 6, 5, 4};

// Semitones above ド, by PitchTable's order (the rest has none).
constexpr std::array<int, 7> PitchSemitones = {0, 2, 4, 5, 7, 9, 11};

// The semitone of each register's ド, by RegisterTable's order: 中音域 is
// the octave from C4, 低音域 the one below, 高音域 the one above.
constexpr std::array<int, 3> RegisterBase = {12, 0, 24};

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

int LengthSixteenths(std::int16_t lengthIndex) {
  return lengthIndex >= 0 && lengthIndex < static_cast<int>(LengthSixteenthsTable.size())
             ? LengthSixteenthsTable[static_cast<std::size_t>(lengthIndex)]
             : 0;
}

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

std::optional<int> SemitoneOf(const CodeNote& note) {
  if (note.pitchIndex < 0 || note.pitchIndex >= PitchRest) return std::nullopt;
  if (note.registerIndex < 0 || note.registerIndex >= static_cast<int>(RegisterBase.size())) return std::nullopt;
  // ミ and シ have no sharp key: a sharp index on them means nothing.
  const bool sharp = note.sharpIndex == 1 && note.pitchIndex != PitchMi && note.pitchIndex != PitchTi;
  return RegisterBase[static_cast<std::size_t>(note.registerIndex)] +
         PitchSemitones[static_cast<std::size_t>(note.pitchIndex)] + (sharp ? 1 : 0);
}

CodeNote NoteAtSemitone(int semitone, std::int16_t lengthIndex) {
  semitone = std::clamp(semitone, 0, SemitoneCount - 1);
  const auto& key = SemitoneKeys[static_cast<std::size_t>(semitone % 12)];
  return CodeNote{key[0], key[1], RegisterOfOctave[static_cast<std::size_t>(semitone / 12)], lengthIndex};
}

}  // namespace tonarik
