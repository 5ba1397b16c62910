#pragma once
// The user's choice at the moment the enter button is pressed, as read from
// the four choice boxes (index -1 and an empty text where a list has no
// selection).

#include <cstdint>
#include <string>

namespace tonarik {

struct NoteChoice {
  std::int16_t pitchIndex = -1;
  std::int16_t sharpIndex = -1;
  std::int16_t registerIndex = -1;
  std::int16_t lengthIndex = -1;
  std::u16string pitchText;
  std::u16string sharpText;
  std::u16string registerText;
  std::u16string lengthText;

  bool operator==(const NoteChoice&) const = default;
};

// A choice whose texts are the table entries at the given indexes, as the
// windows would report them.
NoteChoice NoteChoiceFromIndexes(std::int16_t pitchIndex, std::int16_t sharpIndex, std::int16_t registerIndex,
                                 std::int16_t lengthIndex);

// The choice right after the main window has loaded: no pitch, "#なし",
// "中音域", no length.
NoteChoice InitialNoteChoice();

}  // namespace tonarik
