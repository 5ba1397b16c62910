#pragma once
// Editing notes as music: a transposition by semitones and a step through
// the eight lengths, on every note of a selection or on none; a note split
// in two and neighbours joined into one; the note a digit key enters.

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
  NoSplit,         // a 16分 has no two lengths that make it
  NoSplitThere,    // the parts on either side of the place are not both lengths
  JoinTooFew,      // fewer than two entries
  JoinOtherPitch,  // the notes are not all of one pitch, or a note follows a rest
  JoinNoLength,    // the lengths add up to none of the eight
  NoSharp,         // ミ, シ and the rest have no sharp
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

// The note as two notes of its pitch whose lengths add up to its own: a
// plain length in halves (4分 → 8分 + 8分, 全 → 2分 + 2分), a dotted one as
// the plain length and its half (付点4分 → 4分 + 8分, 付点8分 → 8分 + 16分).
// A rest splits into two rests alike. A 16分 cannot split.
Expected<std::vector<CodeNote>, NoteEditFault> SplitNote(const CodeNote& note);

// The note split `sixteenths` from its start, when both parts are lengths
// of the eight (a 付点4分 at 2: 8分 + 4分).
Expected<std::vector<CodeNote>, NoteEditFault> SplitNoteAt(const CodeNote& note, int sixteenths);

// Neighbouring notes of one pitch, or a note (or rest) and the rests after
// it, as one note of their summed length when that is one of the eight.
Expected<CodeNote, NoteEditFault> JoinNotes(std::span<const CodeNote> notes);

// The note the phone's digit key `digit` (1-7 ド…シ, 0 the rest) enters
// after `before` (the entries before the place, in order): the length of
// the entry just before, else `firstLength`; the register that puts it
// nearest the last sounding note before (a step of a fifth or less; a
// tritone stays in that note's register), else 中音域; no sharp.
CodeNote NoteOfDigit(int digit, std::span<const CodeNote> before, std::int16_t firstLength);

// The note with its sharp, or without it when it has one: the phone's #.
Expected<CodeNote, NoteEditFault> ToggleSharp(const CodeNote& note);

}  // namespace tonarik
