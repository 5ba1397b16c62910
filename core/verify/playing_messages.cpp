// What the user most likely pressed, in words.
#include "playing_messages.h"

#include "decimal_text.h"
#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

constexpr std::u16string_view PressedInstead = u" のところを ";
constexpr std::u16string_view PressedEnd = u" と押したようです";
constexpr std::u16string_view StarMissing = u"* が一つ足りないようです";
constexpr std::u16string_view StarOver = u"* が一つ多いようです";
constexpr std::u16string_view LengthHeardLead = u"長さが";
constexpr std::u16string_view LengthHeardMiddle = u"に聞こえます（コードは";
constexpr std::u16string_view LengthHeardEnd = u"）";
constexpr char16_t Times = u'×';

std::u16string KeyText(int key, int presses) {
  std::u16string text(1, static_cast<char16_t>(u'0' + key));
  if (presses != 1) {
    text += Times;
    text += DecimalText(presses);
  }
  return text;
}

}  // namespace

std::u16string PitchMessage(const ExpectedEntry& entry, int heard) {
  std::u16string pressed;
  for (int presses = 1; presses <= PressCycle(entry.pitchIndex) && pressed.empty(); ++presses)
    if (SemitoneOfPresses(entry.pitchIndex, presses) == heard) pressed = KeyText(entry.key, presses);
  if (pressed.empty()) {
    const CodeNote note = NoteAtSemitone(heard, 0);
    pressed = KeyText(note.pitchIndex + 1, ExpectedEntries({&note, 1}).front().presses);
  }
  return KeyText(entry.key, entry.presses) + std::u16string(PressedInstead) + pressed + std::u16string(PressedEnd);
}

std::u16string LengthMessage(std::int16_t written, std::int16_t heard) {
  if (heard == written + 1) return std::u16string(StarOver);
  if (heard == written - 1) return std::u16string(StarMissing);
  return std::u16string(LengthHeardLead) + std::u16string(LengthTable[static_cast<std::size_t>(heard)]) +
         std::u16string(LengthHeardMiddle) + std::u16string(LengthTable[static_cast<std::size_t>(written)]) +
         std::u16string(LengthHeardEnd);
}

}  // namespace tonarik
