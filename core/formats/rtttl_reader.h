#pragma once
// RTTTL ringtones, "name:d=4,o=6,b=63:8c,8d#,4p,…", read into one voice.
// Where the middle section leaves a value out: d=4, o=6, b=63. Each note is
// [duration]note[#|b][octave][.], the dot also before the octave; a sharp
// may stand before the note ("#f") and b after it is a flat ("db" = c#); p
// is a rest and h the same as b. Letters of either case; notes separated by
// commas, blanks or line breaks; a token that is no note is skipped with a
// warning that says where. Octave 4 holds A4 = 440 Hz, and b is the number
// of quarter notes a minute, so a note of duration n lasts 4/n beats.

#include <string_view>

#include "cancel_token.h"
#include "text_melody_reading.h"

namespace tonarik {

// `text` is UTF-8 (a byte-order mark is skipped); the name may be in any
// encoding, since nothing of it is used.
// A stop asked of `cancel` throws WorkCancelled.
TextMelodyReading ReadRtttl(std::string_view text, CancelCheck cancel = {});

}  // namespace tonarik
