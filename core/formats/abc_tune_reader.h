#pragma once
// One ABC tune, from its X: line to its end, read into one voice: its
// header's fields, its notes, repeats and parts, its first voice (V:).

#include <cstddef>
#include <vector>

#include "abc_text.h"
#include "melody_voice.h"

namespace tonarik {

// The voice of the tune on lines [first, end) of `lines`.
MelodyVoice ReadAbcTune(const std::vector<AbcLine>& lines, std::size_t first, std::size_t end);

}  // namespace tonarik
