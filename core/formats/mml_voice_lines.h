#pragma once
// MML written as several voices on consecutive lines, a blank line starting
// the next block of the same voices, as collections of songs write it:
//
//   o2l4t120 f g a f | f g a f |
//   o2l4t120 p1      | p1      |
//
//   a b- >c2         | <a b- >c2 |
//   f g a f          | f g a f   |

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tonarik {

// Each line's voice (from 0), by line number from 1 (entry 0 is unused), -1
// for a line without commands (blank, or a comment of its own); empty when
// the text is not of that form. It is when no line holds a ";", there are
// two blocks or more, each has the same number of lines with commands, two
// or more and at most `mostVoices`, and every one of the first block starts
// by setting its voice (o, t or l). A melody of one voice written in
// paragraphs sets no octave, tempo or length at the start of every line of
// its first.
std::vector<std::int16_t> MmlVoiceOfLines(std::string_view text, std::size_t mostVoices);

}  // namespace tonarik
