#pragma once
// What a note of the code means as music: its length in sixteenth notes and
// its place among the phone's 36 semitones, C3 (低音域のド) to B5 (高音域のシ).

#include <cstdint>
#include <optional>

#include "code_note.h"

namespace tonarik {

inline constexpr int SemitoneCount = 36;  // C3…B5, 0 is C3
inline constexpr int SixteenthsPerBar = 16;

// The length of LengthTable's entry `lengthIndex` in sixteenth notes; 0 for
// an index outside the table.
int LengthSixteenths(std::int16_t lengthIndex);

// The LengthTable index whose length is nearest `sixteenths`; between two
// equally near, the shorter.
std::int16_t NearestLength(int sixteenths);

// The eight lengths from the shortest (16分) to the longest (全), as
// LengthTable indexes; a length's step is its position here, -1 outside.
int LengthStep(std::int16_t lengthIndex);
std::int16_t LengthAtStep(int step);  // step taken within 0…7

// The semitone from C3 (0…35) a note sounds; none for the rest and for
// indexes outside the tables.
std::optional<int> SemitoneOf(const CodeNote& note);

// The note at `semitone` (taken within 0…35) with `lengthIndex`, written with sharps only,
// as the phone's keys have them: C#4 is ド #あり 中音域.
CodeNote NoteAtSemitone(int semitone, std::int16_t lengthIndex);

}  // namespace tonarik
