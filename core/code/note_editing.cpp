// Transposing notes by semitones and stepping them through the eight lengths.
#include "note_editing.h"

#include "note_values.h"

namespace tonarik {
namespace {

constexpr std::u16string_view AboveRangeText = u"高音域のシより高くはできません";
constexpr std::u16string_view BelowRangeText = u"低音域のドより低くはできません";
constexpr std::u16string_view LongestLengthText = u"全音符より長くはできません";
constexpr std::u16string_view ShortestLengthText = u"16分音符より短くはできません";

constexpr int LengthSteps = 8;

}  // namespace

std::u16string_view NoteEditFaultText(NoteEditFault fault) {
  switch (fault) {
    case NoteEditFault::AboveRange:
      return AboveRangeText;
    case NoteEditFault::BelowRange:
      return BelowRangeText;
    case NoteEditFault::LongestLength:
      return LongestLengthText;
    case NoteEditFault::ShortestLength:
      return ShortestLengthText;
  }
  return {};
}

Expected<std::vector<CodeNote>, NoteEditFault> Transpose(std::span<const CodeNote> notes, int semitones) {
  std::vector<CodeNote> moved(notes.begin(), notes.end());
  for (CodeNote& note : moved) {
    const std::optional<int> semitone = SemitoneOf(note);
    if (!semitone) continue;
    const int target = *semitone + semitones;
    if (target >= SemitoneCount) return Unexpected(NoteEditFault::AboveRange);
    if (target < 0) return Unexpected(NoteEditFault::BelowRange);
    note = NoteAtSemitone(target, note.lengthIndex);
  }
  return moved;
}

Expected<std::vector<CodeNote>, NoteEditFault> StepLength(std::span<const CodeNote> notes, int steps) {
  std::vector<CodeNote> changed(notes.begin(), notes.end());
  for (CodeNote& note : changed) {
    const int step = LengthStep(note.lengthIndex);
    if (step < 0) continue;
    const int target = step + steps;
    if (target >= LengthSteps) return Unexpected(NoteEditFault::LongestLength);
    if (target < 0) return Unexpected(NoteEditFault::ShortestLength);
    note.lengthIndex = LengthAtStep(target);
  }
  return changed;
}

}  // namespace tonarik
