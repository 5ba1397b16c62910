#pragma once
// What a file holds several of, said in words: the one read, and the list
// that tonarik-convert --list prints.

#include <string>

#include "melody_import.h"

namespace tonarik {

// 「トラック 6」, 「パート 2」, 「曲 X:3」.
std::u16string ChoiceNumberText(MelodyChoiceKind kind, int number);

// 「トラック 6（テナー・サックス、513 音符）を読みました」: the instrument in
// Japanese, else the name, and the count of notes.
std::u16string ChoiceTakenLine(MelodyChoiceKind kind, const MelodyChoice& choice);

// One line of the list, without its end: the proposed one marked 「*」, then
// the number, name, instrument, notes and range, separated by tabs:
// 「* トラック 6<TAB>MIDI 05<TAB>テナー・サックス<TAB>513 音符<TAB>ソ2〜高音域のド」.
std::u16string ChoiceListLine(MelodyChoiceKind kind, const MelodyChoice& choice, bool proposed);

}  // namespace tonarik
