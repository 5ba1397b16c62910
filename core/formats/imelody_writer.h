#pragma once
// A code's entries as an iMelody 1.2 object (.imy).

#include <span>

#include "score_writing.h"

namespace tonarik {

// BEGIN, VERSION:1.2, FORMAT:CLASS1.0, NAME (the title, when there is one),
// BEAT (the tempo), MELODY and END, each line ended by CR LF. A line longer
// than 75 bytes is folded, and the report says so.
ScoreFile WriteImelody(std::span<const CodeNote> notes, const ScoreSettings& settings);

}  // namespace tonarik
