// The tracks, parts and tunes of a file in words.
#include "melody_choice_text.h"

#include "decimal_text.h"
#include "general_midi.h"
#include "note_names.h"

namespace tonarik {
namespace {

constexpr std::u16string_view TakenEnd = u"を読みました";
constexpr std::u16string_view NotesUnit = u" 音符";
constexpr std::u16string_view DrumsText = u"ドラム";
constexpr std::u16string_view RangeJoin = u"〜";
constexpr std::u16string_view ProposedMark = u"* ";
constexpr std::u16string_view OtherMark = u"  ";

std::u16string InstrumentText(const MelodyChoice& choice) {
  std::u16string instrument = JapaneseInstrumentName(choice.instrument);
  if (!choice.drums) return instrument;
  return instrument.empty() ? std::u16string(DrumsText) : instrument + u"（" + std::u16string(DrumsText) + u"）";
}

std::u16string NotesText(const MelodyChoice& choice) {
  return DecimalText(static_cast<long long>(choice.noteCount)) + std::u16string(NotesUnit);
}

}  // namespace

std::u16string ChoiceNumberText(MelodyChoiceKind kind, int number) {
  switch (kind) {
    case MelodyChoiceKind::Track:
      return u"トラック " + DecimalText(number);
    case MelodyChoiceKind::Part:
      return u"パート " + DecimalText(number);
    case MelodyChoiceKind::Tune:
      return u"曲 X:" + DecimalText(number);
  }
  return DecimalText(number);
}

std::u16string ChoiceTakenLine(MelodyChoiceKind kind, const MelodyChoice& choice) {
  std::u16string what = InstrumentText(choice);
  if (what.empty()) what = choice.name;
  std::u16string line = ChoiceNumberText(kind, choice.number) + u"（";
  if (!what.empty()) line += what + u"、";
  return line + NotesText(choice) + u"）" + std::u16string(TakenEnd);
}

std::u16string ChoiceListLine(MelodyChoiceKind kind, const MelodyChoice& choice, bool proposed) {
  std::u16string line(proposed ? ProposedMark : OtherMark);
  line += ChoiceNumberText(kind, choice.number) + u'\t' + choice.name + u'\t' + InstrumentText(choice) + u'\t' +
          NotesText(choice) + u'\t';
  if (choice.noteCount > 0)
    line += MidiPitchName(choice.lowestPitch) + std::u16string(RangeJoin) + MidiPitchName(choice.highestPitch);
  return line;
}

}  // namespace tonarik
