#pragma once
// RTTTL ringtones, "name:d=4,o=6,b=63:8c,8d#,4p,…", read into one voice.
// Where the middle section leaves a value out: d=4, o=6, b=63. Each note is
// [duration]note[#][octave][.], the dot also before the octave; p is a rest
// and h the same as b. Octave 4 holds A4 = 440 Hz, and b is the number of
// quarter notes a minute, so a note of duration n lasts 4/n beats.

#include <string_view>

#include "text_melody_reading.h"

namespace tonarik {

// `text` is UTF-8 (a byte-order mark is skipped); the name may be in any
// encoding, since nothing of it is used.
TextMelodyReading ReadRtttl(std::string_view text);

}  // namespace tonarik
