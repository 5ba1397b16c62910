#pragma once
// A note of the code named as the lists name it, for status lines and
// screen readers: 「ド# 中音域 4分」, 「休 付点8分」.

#include <span>
#include <string>

#include "code_note.h"

namespace tonarik {

// The pitch with its sharp, the register and the length; a rest has no
// register. Indexes outside the tables give 「?」 in their place.
std::u16string NoteNameText(const CodeNote& note);

// 「3 音符を選択: ド 中音域 4分、レ 中音域 8分、ミ 中音域 4分 …」: the count and
// the first three notes' names, 「…」 when there are more; empty for none.
std::u16string SelectionSummaryText(std::span<const CodeNote> notes);

// The name of a MIDI note number as the program says it everywhere: within
// the phone's three registers (MIDI 48-83) 「低音域のド#」, 「高音域のシ」;
// outside them the pitch and its octave, numbered so that 中音域 is 4:
// 「ソ2」, 「ド#6」.
std::u16string MidiPitchName(int midiPitch);

}  // namespace tonarik
