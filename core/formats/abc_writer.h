#pragma once
// A code's entries as ABC notation (.abc).

#include <span>

#include "score_writing.h"

namespace tonarik {

// The header X:1, T: (the title), M:4/4, L:1/16, Q:1/4=tempo, K:C; then the
// bars, four to a line, each ended by a bar line and the last by "|]".
// Octaves by case and marks (C, = C3, C = C4, c = C5), sharps by "^", and
// a note that crosses a bar line split there and tied ("-"); the report
// counts those.
ScoreFile WriteAbc(std::span<const CodeNote> notes, const ScoreSettings& settings);

}  // namespace tonarik
