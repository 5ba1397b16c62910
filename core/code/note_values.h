#pragma once
// What a note of the code means as music: its length in sixteenth notes and
// its place among the phone's 36 semitones, C3 (低音域のド) to B5 (高音域のシ).

#include <array>
#include <cstdint>
#include <optional>

#include "code_note.h"
#include "note_tables.h"

namespace tonarik {

inline constexpr int SemitoneCount = 36;  // C3…B5, 0 is C3
inline constexpr int SixteenthsPerBar = 16;

// The tables behind the two functions below, which every writer calls for
// every note and so are defined here, in line.
namespace note_values {

// Lengths in sixteenth notes, by LengthTable's order.
inline constexpr std::array<int, 8> LengthSixteenthsTable = {4, 3, 2, 1, 16, 12, 8, 6};

// Semitones above ド, by PitchTable's order (the rest has none).
inline constexpr std::array<int, 7> PitchSemitones = {0, 2, 4, 5, 7, 9, 11};

// The semitone of each register's ド, by RegisterTable's order: 中音域 is
// the octave from C4, 低音域 the one below, 高音域 the one above.
inline constexpr std::array<int, 3> RegisterBase = {12, 0, 24};

}  // namespace note_values

// The length of LengthTable's entry `lengthIndex` in sixteenth notes; 0 for
// an index outside the table.
inline int LengthSixteenths(std::int16_t lengthIndex) {
  return lengthIndex >= 0 && lengthIndex < static_cast<int>(note_values::LengthSixteenthsTable.size())
             ? note_values::LengthSixteenthsTable[static_cast<std::size_t>(lengthIndex)]
             : 0;
}

// The LengthTable index whose length is nearest `sixteenths`; between two
// equally near, the shorter.
std::int16_t NearestLength(int sixteenths);

// The eight lengths from the shortest (16分) to the longest (全), as
// LengthTable indexes; a length's step is its position here, -1 outside.
int LengthStep(std::int16_t lengthIndex);
std::int16_t LengthAtStep(int step);  // step taken within 0…7

// The semitone from C3 (0…35) a note sounds; none for the rest and for
// indexes outside the tables.
inline std::optional<int> SemitoneOf(const CodeNote& note) {
  using namespace note_values;
  if (note.pitchIndex < 0 || note.pitchIndex >= PitchRest) return std::nullopt;
  if (note.registerIndex < 0 || note.registerIndex >= static_cast<int>(RegisterBase.size())) return std::nullopt;
  // ミ and シ have no sharp key: a sharp index on them means nothing.
  const bool sharp = note.sharpIndex == 1 && note.pitchIndex != PitchMi && note.pitchIndex != PitchTi;
  return RegisterBase[static_cast<std::size_t>(note.registerIndex)] +
         PitchSemitones[static_cast<std::size_t>(note.pitchIndex)] + (sharp ? 1 : 0);
}

// The note at `semitone` (taken within 0…35) with `lengthIndex`, written with sharps only,
// as the phone's keys have them: C#4 is ド #あり 中音域.
CodeNote NoteAtSemitone(int semitone, std::int16_t lengthIndex);

}  // namespace tonarik
