#pragma once
// A code's entries as an RTTTL ringtone (.rtttl): "name:d=8,o=5,b=120:c,4e,…".

#include <span>

#include "score_writing.h"

namespace tonarik {

// The default duration and octave are the ones that make the text shortest.
// RTTTL's octaves are 4-7, with A4 = 440 Hz in octave 4: a melody that
// reaches below C4 is moved up by whole octaves into them, and the report
// says so. The name is the title's printable ASCII without ':' and ',', at
// most 10 characters as the format allows, "Tonarik" when nothing is left;
// the report says when it differs from the title. b is the tempo itself:
// RTTTL 1.1 lists 32 tempos from 25 to 900, but players take any number, and
// moving to the nearest listed one would change the speed by up to 6 % for
// every player rather than for a strict one alone.
ScoreFile WriteRtttl(std::span<const CodeNote> notes, const ScoreSettings& settings);

}  // namespace tonarik
