// The code format's rule for one press of the enter button.
#include "note_composer.h"

#include <string>

#include "decimal_text.h"
#include "note_tables.h"

namespace tonarik {
namespace {

constexpr std::u16string_view Separator = u"→　　";
constexpr std::u16string_view SpacePair = u"　　";
constexpr std::u16string_view RestNumber = u"0";
constexpr std::u16string_view RestLengthLead = u"　　*×";
constexpr std::u16string_view NoteLengthLead = u"*×";
constexpr std::u16string_view SingleStar = u"*";

// Press-count suffix by register (rows) and by the kind of pitch (columns):
// ミ or シ without sharp, any other pitch without sharp, any pitch with sharp.
constexpr std::u16string_view PressSuffixTable[3][3] = {
    {u"　　", u"　　", u"×2　　"},
    {u"×2　　", u"×3　　", u"×4　　"},
    {u"×3　　", u"×5　　", u"×6　　"},
};

std::u16string Concat(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (auto part : parts) text += part;
  return text;
}

bool IsMiOrTi(std::int16_t pitchIndex) { return pitchIndex == PitchMi || pitchIndex == PitchTi; }

// Nothing selected in the pitch or length list would otherwise be coded as
// "0" and "*×-1", which tells the user to press * minus one times.
std::u16string_view MissingChoiceStatus(const NoteChoice& choice) {
  const bool noPitch = choice.pitchIndex == -1;
  const bool noLength = choice.lengthIndex == -1;
  if (noPitch && noLength) return u"音階と音の長さを選んでください";
  if (noPitch) return u"音階を選んでください";
  if (noLength) return u"音の長さを選んでください";
  return {};
}

}  // namespace

NoteEntry ComposeNote(const NoteChoice& choice, int autoResetValue, bool codeTextEmpty, std::int32_t lastPitch) {
  NoteEntry entry;
  entry.lastPitch = lastPitch;

  if (auto missing = MissingChoiceStatus(choice); !missing.empty()) {
    entry.status = missing;
    return entry;
  }

  // ミ and シ have no sharp: a sharp still held by the disabled semitone box
  // would turn them into another key's press count.
  const bool sharpIgnored = IsMiOrTi(choice.pitchIndex);
  const std::int16_t sharpIndex = sharpIgnored ? 0 : choice.sharpIndex;
  const std::u16string_view sharpText = sharpIgnored ? SharpTable[0] : choice.sharpText;

  entry.status = Concat({choice.lengthText, u"音符の", choice.pitchText, u"で、", choice.registerText, u"、", sharpText,
                         u"を入力しました"});

  if (!codeTextEmpty && static_cast<std::int32_t>(choice.pitchIndex) == lastPitch) entry.pieces.emplace_back(Separator);

  if (choice.pitchIndex == PitchRest) {
    entry.pieces.emplace_back(RestNumber);
    if (choice.lengthIndex != 0)
      entry.pieces.push_back(Concat({RestLengthLead, DecimalText(choice.lengthIndex), SpacePair}));
    else
      entry.pieces.emplace_back(SpacePair);
    entry.lastPitch = PitchRest;
    return entry;
  }

  if (choice.registerIndex >= 0 && choice.registerIndex <= 2) {
    const int column = sharpIndex != 0 ? 2 : (IsMiOrTi(choice.pitchIndex) ? 0 : 1);
    const auto pitchNumber = static_cast<std::int16_t>(choice.pitchIndex + 1);
    entry.pieces.push_back(Concat({DecimalText(pitchNumber), PressSuffixTable[choice.registerIndex][column]}));
  }

  if (choice.lengthIndex == 1)
    entry.pieces.push_back(Concat({SingleStar, SpacePair}));
  else if (choice.lengthIndex != 0)
    entry.pieces.push_back(Concat({NoteLengthLead, DecimalText(choice.lengthIndex), SpacePair}));

  if (autoResetValue == AutoResetOn) {
    entry.resetSemitone = choice.sharpIndex == 1;
    entry.resetRegister = choice.registerIndex != 0;
  }

  entry.lastPitch = choice.pitchIndex;
  return entry;
}

}  // namespace tonarik
