#pragma once
// One note or rest of a melody as the phone's composer takes it, by the four
// tables' indexes, so that it converts straight to a NoteChoice. This is what
// the code reader gives, the tone renderer plays and the importers make.

#include <cstdint>

#include "note_choice.h"

namespace tonarik {

// A byte an index: a long code's reading holds millions of them.
struct CodeNote {
  std::int8_t pitchIndex = 0;     // 0-6 ド…シ, 7 the rest
  std::int8_t sharpIndex = 0;     // 0 #なし, 1 #あり (always 0 for ミ, シ and the rest)
  std::int8_t registerIndex = 0;  // 0 中音域, 1 低音域, 2 高音域 (0 for the rest)
  std::int8_t lengthIndex = 0;    // 0-7 by LengthTable

  constexpr CodeNote() = default;
  constexpr CodeNote(int pitch, int sharp, int octave, int length)
      : pitchIndex(static_cast<std::int8_t>(pitch)), sharpIndex(static_cast<std::int8_t>(sharp)),
        registerIndex(static_cast<std::int8_t>(octave)), lengthIndex(static_cast<std::int8_t>(length)) {}

  bool operator==(const CodeNote&) const = default;
};

inline NoteChoice NoteChoiceOf(const CodeNote& note) {
  return NoteChoiceFromIndexes(note.pitchIndex, note.sharpIndex, note.registerIndex, note.lengthIndex);
}

}  // namespace tonarik
