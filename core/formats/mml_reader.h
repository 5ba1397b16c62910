#pragma once
// MML, the melody text many hobbyists write, read into one voice. The
// dialect: notes c d e f g a b with + or # (sharp) and - (flat), a length
// (1, 2, 4, 8, 16, 32, 64) and dots; r rest; l default length; o octave
// (o4 holds A4 = 440 Hz, the default); < one octave down, > one up; & ties
// the next note of the same pitch; ^ adds a length to the note or rest
// before; t tempo (default 120); r and p rest; n60 the note of MIDI number
// 60 (o4c), n60,8 with its length; | a bar line, which changes nothing;
// [ … ]3 plays the notes inside three times (twice without a number), and
// a ":" inside ends the last pass there. Loops nest. BASIC's MN ML MS MB MF
// and any other command are skipped with one warning for each command.
// Comments: a line starting with # or //, and /* … */ anywhere. Parts are
// separated by ";", each from the defaults (o4, l4), all at the first tempo
// found; or written on consecutive lines, a blank line starting the next
// block of the same parts (mml_voice_lines.h), each line going on with its
// part's settings. Up to 1000 parts are read, with a warning past them.
// Letters of either case; blanks and line breaks anywhere.

#include <string_view>
#include <vector>

#include "cancel_token.h"
#include "expected.h"
#include "melody_part.h"
#include "text_melody_reading.h"

namespace tonarik {

// `text` is UTF-8 (a byte-order mark is skipped). Every part, numbered from
// 1, without names: MML names none.
// A stop asked of `cancel` throws WorkCancelled.
Expected<std::vector<MelodyPart>, TextReadError> ReadMmlParts(std::string_view text, CancelCheck cancel = {});

// The first part, with a warning when there are more.
TextMelodyReading ReadMml(std::string_view text);

}  // namespace tonarik
