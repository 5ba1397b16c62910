#pragma once
// Editing notes as music: a transposition by semitones and a step through
// the eight lengths, on every note of a selection or on none.

#include <span>
#include <string_view>
#include <vector>

#include "code_note.h"
#include "expected.h"

namespace tonarik {

// Why an edit leaves the notes as they are.
enum class NoteEditFault {
  AboveRange,      // a note would go above 高音域のシ
  BelowRange,      // a note would go below 低音域のド
  LongestLength,   // a note is 全 already
  ShortestLength,  // a note is 16分 already
};

// The sentence for the status line.
std::u16string_view NoteEditFaultText(NoteEditFault fault);

// Every note `semitones` higher (lower when negative), written with sharps
// only and in the register it then falls in; rests stay. When any note
// would leave C3…B5, none moves.
Expected<std::vector<CodeNote>, NoteEditFault> Transpose(std::span<const CodeNote> notes, int semitones);

// Every note and rest `steps` lengths longer (shorter when negative) among
// 16分 < 8分 < 付点8分 < 4分 < 付点4分 < 2分 < 付点2分 < 全. When any would
// pass either end, none changes, so the rhythm keeps its proportions.
Expected<std::vector<CodeNote>, NoteEditFault> StepLength(std::span<const CodeNote> notes, int steps);

}  // namespace tonarik
