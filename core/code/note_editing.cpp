// Transposing notes by semitones, stepping them through the eight lengths,
// splitting and joining them, and the notes the phone's keys enter.
#include "note_editing.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

constexpr std::u16string_view AboveRangeText = u"高音域のシより高くはできません";
constexpr std::u16string_view BelowRangeText = u"低音域のドより低くはできません";
constexpr std::u16string_view LongestLengthText = u"全音符より長くはできません";
constexpr std::u16string_view ShortestLengthText = u"16分音符より短くはできません";

constexpr std::u16string_view NoSplitText = u"16分音符はこれ以上分けられません";
constexpr std::u16string_view NoSplitThereText = u"そこで分けると長さが8つの長さのどれかになりません";
constexpr std::u16string_view JoinTooFewText = u"つなぐ音符を2つ以上選んでください";
constexpr std::u16string_view JoinOtherPitchText = u"同じ高さの音符（と後ろの休符）だけをつなげます";
constexpr std::u16string_view JoinNoLengthText = u"つないだ長さが8つの長さのどれにもなりません";
constexpr std::u16string_view NoSharpText = u"ミ・シと休符には#がありません";

constexpr int LengthSteps = 8;

// The plain (undotted) lengths in sixteenths, longest first: a note splits
// into the longest of them shorter than itself and what remains.
constexpr std::array<int, 5> PlainSixteenths = {16, 8, 4, 2, 1};

// The LengthTable index of a length of `sixteenths`, or -1.
std::int16_t LengthOfSixteenths(int sixteenths) {
  for (std::int16_t index = 0; index < LengthSteps; ++index)
    if (LengthSixteenths(index) == sixteenths) return index;
  return -1;
}

CodeNote WithLength(CodeNote note, std::int16_t lengthIndex) {
  note.lengthIndex = lengthIndex;
  return note;
}

bool SamePitch(const CodeNote& a, const CodeNote& b) {
  return a.pitchIndex == b.pitchIndex && a.registerIndex == b.registerIndex && a.sharpIndex == b.sharpIndex;
}

// Semitones above ド of the natural keys ド…シ.
constexpr std::array<int, 7> NaturalSemitones = {0, 2, 4, 5, 7, 9, 11};
// The registers by RegisterTable index and the octave from C3 each holds.
constexpr std::array<int, 3> RegisterOctave = {1, 0, 2};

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
    case NoteEditFault::NoSplit:
      return NoSplitText;
    case NoteEditFault::NoSplitThere:
      return NoSplitThereText;
    case NoteEditFault::JoinTooFew:
      return JoinTooFewText;
    case NoteEditFault::JoinOtherPitch:
      return JoinOtherPitchText;
    case NoteEditFault::JoinNoLength:
      return JoinNoLengthText;
    case NoteEditFault::NoSharp:
      return NoSharpText;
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

Expected<std::vector<CodeNote>, NoteEditFault> SplitNote(const CodeNote& note) {
  const int length = LengthSixteenths(note.lengthIndex);
  for (const int first : PlainSixteenths)
    if (first < length) return SplitNoteAt(note, first);
  return Unexpected(NoteEditFault::NoSplit);
}

Expected<std::vector<CodeNote>, NoteEditFault> SplitNoteAt(const CodeNote& note, int sixteenths) {
  const int length = LengthSixteenths(note.lengthIndex);
  if (length <= 1) return Unexpected(NoteEditFault::NoSplit);
  const std::int16_t first = LengthOfSixteenths(sixteenths);
  const std::int16_t second = LengthOfSixteenths(length - sixteenths);
  if (sixteenths <= 0 || sixteenths >= length || first < 0 || second < 0)
    return Unexpected(NoteEditFault::NoSplitThere);
  return std::vector<CodeNote>{WithLength(note, first), WithLength(note, second)};
}

Expected<CodeNote, NoteEditFault> JoinNotes(std::span<const CodeNote> notes) {
  if (notes.size() < 2) return Unexpected(NoteEditFault::JoinTooFew);
  const CodeNote& head = notes.front();
  bool restsOnly = head.pitchIndex == PitchRest;
  int sixteenths = 0;
  for (const CodeNote& note : notes) {
    // Once a rest has come only rests may follow: a note after it would
    // lose its own attack.
    if (note.pitchIndex == PitchRest)
      restsOnly = true;
    else if (restsOnly || !SamePitch(note, head))
      return Unexpected(NoteEditFault::JoinOtherPitch);
    sixteenths += LengthSixteenths(note.lengthIndex);
  }
  const std::int16_t length = LengthOfSixteenths(sixteenths);
  if (length < 0) return Unexpected(NoteEditFault::JoinNoLength);
  return WithLength(head, length);
}

CodeNote NoteOfDigit(int digit, std::span<const CodeNote> before, std::int16_t firstLength) {
  CodeNote note;
  note.pitchIndex = digit == 0 ? PitchRest : static_cast<std::int16_t>(std::clamp(digit, 1, 7) - 1);
  note.lengthIndex = before.empty() ? firstLength : before.back().lengthIndex;
  if (note.pitchIndex == PitchRest) return note;
  const auto sounding =
      std::find_if(before.rbegin(), before.rend(), [](const CodeNote& entry) { return SemitoneOf(entry).has_value(); });
  if (sounding == before.rend()) return note;
  const int reference = *SemitoneOf(*sounding);
  int bestDistance = SemitoneCount;
  for (std::int16_t registerIndex :
       {std::int16_t{sounding->registerIndex}, std::int16_t{0}, std::int16_t{1}, std::int16_t{2}}) {
    const int semitone = RegisterOctave[static_cast<std::size_t>(registerIndex)] * 12 +
                         NaturalSemitones[static_cast<std::size_t>(note.pitchIndex)];
    // The reference's own register first, so that a tritone stays in it.
    if (std::abs(semitone - reference) < bestDistance) {
      bestDistance = std::abs(semitone - reference);
      note.registerIndex = registerIndex;
    }
  }
  return note;
}

Expected<CodeNote, NoteEditFault> ToggleSharp(const CodeNote& note) {
  if (note.pitchIndex == PitchMi || note.pitchIndex == PitchTi || note.pitchIndex == PitchRest)
    return Unexpected(NoteEditFault::NoSharp);
  CodeNote toggled = note;
  toggled.sharpIndex = note.sharpIndex == 0 ? 1 : 0;
  return toggled;
}

}  // namespace tonarik
