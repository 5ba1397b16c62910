#pragma once
// A code's entries as MML (.mml), in the dialect Tonarik reads.

#include <span>

#include "score_writing.h"

namespace tonarik {

// Notes c-b with "+" for a sharp, r for a rest, lengths as numbers with a
// dot, "l" for the default length, "o" and "<" ">" for the octave, "t" for
// the tempo; the defaults (t120, o4, l4) are not written, and the "l"
// commands are placed where they make the whole text shortest. Nothing
// needs changing: reading the text back gives the same entries.
ScoreFile WriteMml(std::span<const CodeNote> notes, const ScoreSettings& settings);

}  // namespace tonarik
