// The user's choice of pitch, semitone, register and length as plain values.
#include "note_choice.h"

#include "note_tables.h"

namespace tonarik {

NoteChoice NoteChoiceFromIndexes(std::int16_t pitchIndex, std::int16_t sharpIndex, std::int16_t registerIndex,
                                 std::int16_t lengthIndex) {
  return NoteChoice{pitchIndex,
                    sharpIndex,
                    registerIndex,
                    lengthIndex,
                    std::u16string(EntryText(PitchTable, pitchIndex)),
                    std::u16string(EntryText(SharpTable, sharpIndex)),
                    std::u16string(EntryText(RegisterTable, registerIndex)),
                    std::u16string(EntryText(LengthTable, lengthIndex))};
}

NoteChoice InitialNoteChoice() { return NoteChoiceFromIndexes(-1, 0, 0, -1); }

}  // namespace tonarik
