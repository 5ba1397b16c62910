#pragma once
// Turns one press of the enter button into what the main window must do:
// the status sentence, the pieces to append to the code text (each piece is
// one replacement of the text of its own, in this order), the resets of the
// two boxes and the new LastPitch. The window only applies the result.

#include <cstdint>
#include <string>
#include <vector>

#include "note_choice.h"

namespace tonarik {

// LastPitch when no entry has been made, or the code text was emptied. No
// selection index is ever 8, so it matches nothing.
inline constexpr std::int32_t NoLastPitch = 8;

// The value of the auto-reset toggle that means "on"; any other value is off.
inline constexpr int AutoResetOn = 1;

struct NoteEntry {
  std::u16string status;
  std::vector<std::u16string> pieces;
  bool resetSemitone = false;  // set Combo1 back to index 0
  bool resetRegister = false;  // set Combo2 back to index 0
  std::int32_t lastPitch = NoLastPitch;

  bool operator==(const NoteEntry&) const = default;
};

NoteEntry ComposeNote(const NoteChoice& choice, int autoResetValue, bool codeTextEmpty, std::int32_t lastPitch);

// The Change rule, run at every change of the code text (Text1): once the
// text is exactly empty (no character at all; blanks or line breaks alone
// are text), the next entry can be no repeat of anything.
constexpr std::int32_t LastPitchAfterTextChange(bool codeTextEmpty, std::int32_t lastPitch) {
  return codeTextEmpty ? NoLastPitch : lastPitch;
}

// The Change rule once for each of `pieces` appended in order to a code text
// that was `codeTextEmptyBefore`, each time seeing the text as it is after
// that piece: what a window that appends a press as one edit must run so
// that LastPitch goes through the same states as with one change per piece.
inline std::int32_t LastPitchAfterAppendedPieces(bool codeTextEmptyBefore, const std::vector<std::u16string>& pieces,
                                                 std::int32_t lastPitch) {
  bool empty = codeTextEmptyBefore;
  for (const std::u16string& piece : pieces) {
    empty = empty && piece.empty();
    lastPitch = LastPitchAfterTextChange(empty, lastPitch);
  }
  return lastPitch;
}

}  // namespace tonarik
