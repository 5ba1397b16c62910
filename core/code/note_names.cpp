// Notes named as the lists name them.
#include "note_names.h"

#include "decimal_text.h"
#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

constexpr std::u16string_view Unknown = u"?";
constexpr std::u16string_view SharpMark = u"#";
constexpr std::u16string_view SelectedLead = u" 音符を選択: ";
constexpr std::u16string_view NameSeparator = u"、";
constexpr std::u16string_view More = u" …";
constexpr std::size_t NamesShown = 3;

template <std::size_t N>
std::u16string_view Row(const std::array<std::u16string_view, N>& table, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[static_cast<std::size_t>(index)] : Unknown;
}

}  // namespace

std::u16string NoteNameText(const CodeNote& note) {
  std::u16string name(Row(PitchTable, note.pitchIndex));
  if (note.pitchIndex == PitchRest) return name.append(u" ").append(Row(LengthTable, note.lengthIndex));
  if (note.sharpIndex == 1 && note.pitchIndex != PitchMi && note.pitchIndex != PitchTi) name.append(SharpMark);
  name.append(u" ").append(Row(RegisterTable, note.registerIndex));
  return name.append(u" ").append(Row(LengthTable, note.lengthIndex));
}

std::u16string SelectionSummaryText(std::span<const CodeNote> notes) {
  if (notes.empty()) return {};
  std::u16string text = DecimalText(static_cast<std::int64_t>(notes.size()));
  text.append(SelectedLead);
  for (std::size_t i = 0; i < notes.size() && i < NamesShown; ++i) {
    if (i > 0) text.append(NameSeparator);
    text.append(NoteNameText(notes[i]));
  }
  if (notes.size() > NamesShown) text.append(More);
  return text;
}

std::u16string MidiPitchName(int midiPitch) {
  constexpr int LowestPhonePitch = 48;  // C3, 低音域のド
  const int fromC = ((midiPitch % 12) + 12) % 12;
  const CodeNote key = NoteAtSemitone(fromC, 0);
  std::u16string pitch(PitchTable[static_cast<std::size_t>(key.pitchIndex)]);
  if (key.sharpIndex == 1) pitch += SharpMark;
  const int semitone = midiPitch - LowestPhonePitch;
  if (semitone >= 0 && semitone < SemitoneCount) {
    const CodeNote note = NoteAtSemitone(semitone, 0);
    return std::u16string(RegisterTable[static_cast<std::size_t>(note.registerIndex)]) + u"の" + pitch;
  }
  const int octave = (midiPitch - fromC) / 12 - 1;  // C4 = 60 is in octave 4
  return pitch + DecimalText(octave);
}

}  // namespace tonarik
