#pragma once
// A code's entries as a Standard MIDI File (.mid).

#include <span>

#include "score_writing.h"

namespace tonarik {

// Format 0: one track on one channel holds everything a melody has, and
// every program that reads MIDI files takes format 0. 480 ticks to the
// quarter note; the title as the track's name (UTF-8); the tempo; a program
// change for the timbre; each entry for its whole written length, rests as
// time between notes. Nothing needs changing, so the report stays empty.
ScoreFile WriteMidi(std::span<const CodeNote> notes, const ScoreSettings& settings);

}  // namespace tonarik
