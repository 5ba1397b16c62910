#pragma once
// MML, the melody text many hobbyists write, read into one voice. The
// dialect: notes c d e f g a b with + or # (sharp) and - (flat), a length
// (1, 2, 4, 8, 16, 32, 64) and dots; r rest; l default length; o octave
// (o4 holds A4 = 440 Hz, the default); < one octave down, > one up; & ties
// the next note of the same pitch; ^ adds a length to the note or rest
// before; t tempo (default 120). Any other command is skipped with a
// warning, and only the first part is read when parts are separated by ;.
// Letters of either case; blanks and line breaks anywhere.

#include <string_view>

#include "text_melody_reading.h"

namespace tonarik {

// `text` is UTF-8 (a byte-order mark is skipped).
TextMelodyReading ReadMml(std::string_view text);

}  // namespace tonarik
