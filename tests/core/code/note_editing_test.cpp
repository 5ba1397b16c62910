// Tests of transposing notes, stepping their lengths, splitting and joining
// them and the notes the phone's keys enter.
#include "note_editing.h"
#include "note_names.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "code_reader.h"
#include "entry_composer.h"
#include "note_composer.h"
#include "note_values.h"
#include "notes_of_code.h"

namespace tonarik {
namespace {

// An edit's outcome against a case: the notes of `after`, or `fault` when
// `after` is empty.
void ExpectOutcome(const Expected<std::vector<CodeNote>, NoteEditFault>& outcome, std::u16string_view after,
                   NoteEditFault fault, const char* name) {
  if (after.empty()) {
    ASSERT_FALSE(outcome.has_value()) << name;
    EXPECT_EQ(outcome.error(), fault) << name;
  } else {
    ASSERT_TRUE(outcome.has_value()) << name;
    EXPECT_EQ(*outcome, NotesOfCode(after)) << name;
  }
}

std::u16string CodeOf(const std::vector<CodeNote>& notes) { return ComposeEntries(notes, true, NoLastPitch).text; }

TEST(NoteAtSemitone, EverySemitoneRoundTripsAndReadsBack) {
  for (int semitone = 0; semitone < SemitoneCount; ++semitone) {
    const CodeNote note = NoteAtSemitone(semitone, 2);
    EXPECT_EQ(SemitoneOf(note), semitone);
    EXPECT_EQ(NotesOfCode(CodeOf({note})), std::vector<CodeNote>{note}) << "semitone " << semitone;
  }
  EXPECT_EQ(SemitoneOf(CodeNote{7, 0, 0, 0}), std::nullopt);
  // A sharp index held on ミ means nothing: it is ミ.
  EXPECT_EQ(SemitoneOf(CodeNote{2, 1, 0, 0}), 16);
}

TEST(Transpose, AcrossMiFaTiDoRegistersAndRange) {
  struct Case {
    const char* name;
    std::u16string before;
    int semitones;
    std::u16string after;  // empty when the fault is expected
    NoteEditFault fault = NoteEditFault::AboveRange;
  };
  const Case cases[] = {
      {"ミ up is ファ", u"3", 1, u"4"},
      {"ファ down is ミ", u"4", -1, u"3"},
      {"ド up is its sharp", u"1", 1, u"1×2"},
      {"a sharp up is the next key", u"1×2", 1, u"2"},
      {"レ down is ド's sharp", u"2", -1, u"1×2"},
      {"シ up is the next register's ド", u"7", 1, u"1×5"},
      {"低音域のシ up is 中音域のド", u"7×2", 1, u"1"},
      {"中音域のド down is 低音域のシ", u"1", -1, u"7×2"},
      {"octave up from 低音域", u"3×2　　4×4", 12, u"3　　4×2"},
      {"octave down from 高音域", u"5×6", -12, u"5×2"},
      {"the length stays", u"3　　*×4", 1, u"4　　*×4"},
      {"rests stay", u"0　　*×2　　1", 1, u"0　　*×2　　1×2"},
      {"only rests: nothing to move", u"0", 12, u"0"},
      {"the highest note cannot rise", u"7×3", 1, u"", NoteEditFault::AboveRange},
      {"the lowest note cannot fall", u"1×3", -1, u"", NoteEditFault::BelowRange},
      {"one note out of range stops all", u"1　　7×3", 1, u"", NoteEditFault::AboveRange},
      {"an octave that would leave the range", u"1×5", 12, u"", NoteEditFault::AboveRange},
      {"高音域のシ down an octave", u"7×3", -12, u"7"},
  };
  for (const Case& c : cases) {
    ExpectOutcome(Transpose(NotesOfCode(c.before), c.semitones), c.after, c.fault, c.name);
  }
}

TEST(StepLength, ThroughTheEightLengthsAndAtTheEnds) {
  struct Case {
    const char* name;
    std::u16string before;
    int steps;
    std::u16string after;  // empty when the fault is expected
    NoteEditFault fault = NoteEditFault::LongestLength;
  };
  const Case cases[] = {
      {"16分 to 8分", u"1　　*×3", 1, u"1　　*×2"},
      {"8分 to 付点8分", u"1　　*×2", 1, u"1　　*"},
      {"付点8分 to 4分", u"1　　*", 1, u"1"},
      {"4分 to 付点4分", u"1", 1, u"1　　*×7"},
      {"付点4分 to 2分", u"1　　*×7", 1, u"1　　*×6"},
      {"2分 to 付点2分", u"1　　*×6", 1, u"1　　*×5"},
      {"付点2分 to 全", u"1　　*×5", 1, u"1　　*×4"},
      {"全 to 付点2分", u"1　　*×4", -1, u"1　　*×5"},
      {"4分 to 付点8分", u"1", -1, u"1　　*"},
      {"rests change length too", u"0　　*×2", 1, u"0　　*×1"},
      {"pitch and register stay", u"4×6　　*×3", 2, u"4×6　　*"},
      {"全 is the longest", u"1　　*×4", 1, u"", NoteEditFault::LongestLength},
      {"16分 is the shortest", u"0　　*×3", -1, u"", NoteEditFault::ShortestLength},
      {"one note at the end stops all", u"1　　2　　*×4", 1, u"", NoteEditFault::LongestLength},
  };
  for (const Case& c : cases) {
    ExpectOutcome(StepLength(NotesOfCode(c.before), c.steps), c.after, c.fault, c.name);
  }
}

TEST(NearestLength, RoundsToTheNearestOfTheEightShorterOnTies) {
  struct Case {
    int sixteenths;
    std::int16_t lengthIndex;
  };
  // 16分 3, 8分 2, 付点8分 1, 4分 0, 付点4分 7, 2分 6, 付点2分 5, 全 4.
  const Case cases[] = {{-3, 3}, {0, 3}, {1, 3},  {2, 2},  {3, 1},  {4, 0},  {5, 0},  {6, 7},
                        {7, 7},  {9, 6}, {10, 6}, {11, 5}, {14, 5}, {15, 4}, {16, 4}, {400, 4}};
  for (const Case& c : cases) EXPECT_EQ(NearestLength(c.sixteenths), c.lengthIndex) << c.sixteenths;
}

// An edit of one note against a case: the code of `after`, or `fault` when
// `after` is empty.
template <typename Outcome>
void ExpectNotes(const Outcome& outcome, std::u16string_view after, NoteEditFault fault, const char* name) {
  if (after.empty()) {
    ASSERT_FALSE(outcome.has_value()) << name;
    EXPECT_EQ(outcome.error(), fault) << name;
    return;
  }
  ASSERT_TRUE(outcome.has_value()) << name;
  if constexpr (std::is_same_v<std::decay_t<decltype(*outcome)>, CodeNote>)
    EXPECT_EQ(CodeOf({*outcome}), CodeOf(NotesOfCode(after))) << name;
  else
    EXPECT_EQ(CodeOf(*outcome), CodeOf(NotesOfCode(after))) << name;
}

TEST(SplitNote, IntoTwoLengthsThatAddUpToItsOwn) {
  struct Case {
    const char* name;
    std::u16string note;
    int at;                // sixteenths from the start; 0 for the split key
    std::u16string after;  // empty when the fault is expected
    NoteEditFault fault = NoteEditFault::NoSplit;
  };
  const Case cases[] = {
      {"4分 in halves", u"1", 0, u"1　　*×2　　→　　1　　*×2"},
      {"付点4分 as 4分 and 8分", u"1　　*×7", 0, u"1　　→　　1　　*×2"},
      {"全 in halves", u"5×3　　*×4", 0, u"5×3　　*×6　　→　　5×3　　*×6"},
      {"付点2分 as 2分 and 4分", u"3　　*×5", 0, u"3　　*×6　　→　　3"},
      {"付点8分 as 8分 and 16分", u"2×2　　*", 0, u"2×2　　*×2　　→　　2×2　　*×3"},
      {"8分 in halves", u"6　　*×2", 0, u"6　　*×3　　→　　6　　*×3"},
      {"a rest splits into rests", u"0", 0, u"0　　*×2　　→　　0　　*×2"},
      {"16分 cannot split", u"1　　*×3", 0, u""},
      {"付点4分 at an 8th: 8分 and 4分", u"1　　*×7", 2, u"1　　*×2　　→　　1"},
      {"全 at a quarter: 4分 and 付点2分", u"1　　*×4", 4, u"1　　→　　1　　*×5"},
      {"全 at five 16ths leaves 11: no length", u"1　　*×4", 5, u"", NoteEditFault::NoSplitThere},
      {"at the note's end is no split", u"1", 4, u"", NoteEditFault::NoSplitThere},
  };
  for (const Case& c : cases) {
    const CodeNote note = NotesOfCode(c.note).front();
    if (c.at == 0)
      ExpectNotes(SplitNote(note), c.after, c.fault, c.name);
    else
      ExpectNotes(SplitNoteAt(note, c.at), c.after, c.fault, c.name);
  }
}

TEST(JoinNotes, NeighboursOfOnePitchOrANoteAndItsRests) {
  struct Case {
    const char* name;
    std::u16string notes;
    std::u16string after;  // empty when the fault is expected
    NoteEditFault fault = NoteEditFault::JoinOtherPitch;
  };
  const Case cases[] = {
      {"two 8分 make a 4分", u"1　　*×2　　→　　1　　*×2", u"1"},
      {"4分 and 8分 make a 付点4分", u"4×4　　→　　4×4　　*×2", u"4×4　　*×7"},
      {"a note and the rests after it", u"3　　*×2　　0　　*×2", u"3"},
      {"rests alone", u"0　　→　　0", u"0　　*×6"},
      {"four 4分 make a 全", u"2　　→　　2　　→　　2　　→　　2", u"2　　*×4"},
      {"one note is too few", u"1", u"", NoteEditFault::JoinTooFew},
      {"another pitch", u"1　　2", u"", NoteEditFault::JoinOtherPitch},
      {"another register", u"1　　1×3", u"", NoteEditFault::JoinOtherPitch},
      {"a note after a rest", u"1　　0　　1", u"", NoteEditFault::JoinOtherPitch},
      {"4分 and 付点8分 make seven 16ths", u"1　　→　　1　　*", u"", NoteEditFault::JoinNoLength},
      {"past the whole note", u"1　　*×4　　→　　1", u"", NoteEditFault::JoinNoLength},
  };
  for (const Case& c : cases) ExpectNotes(JoinNotes(NotesOfCode(c.notes)), c.after, c.fault, c.name);
}

TEST(NoteOfDigit, TheLengthBeforeAndTheNearestRegister) {
  struct Case {
    const char* name;
    std::u16string before;
    int digit;
    std::u16string note;
  };
  const Case cases[] = {
      {"the first note: the given length, 中音域", u"", 5, u"5　　*×2"},
      {"the first rest", u"", 0, u"0　　*×2"},
      {"up a step in the register", u"1", 2, u"2"},
      {"ド after シ goes up", u"7", 1, u"1×5"},
      {"シ after ド goes down", u"1", 7, u"7×2"},
      {"a fifth up stays", u"1×3", 5, u"5×3"},
      {"a sixth up is a third down", u"1", 6, u"6×3"},
      {"a tritone stays in the register", u"4", 7, u"7"},
      {"the length of the entry before", u"1　　*×5", 3, u"3　　*×5"},
      {"after a rest: the register of the note before it", u"5×5　　0　　*×3", 6, u"6×5　　*×3"},
      {"a sharp before counts by its pitch", u"4×2", 1, u"1"},
  };
  for (const Case& c : cases) {
    const CodeNote note = NoteOfDigit(c.digit, NotesOfCode(c.before), 2);
    EXPECT_EQ(CodeOf({note}), CodeOf(NotesOfCode(c.note))) << c.name;
  }
}

TEST(ToggleSharp, WhereThePitchHasOne) {
  ExpectNotes(ToggleSharp(NotesOfCode(u"1").front()), u"1×2", NoteEditFault::NoSharp, "ド gets its sharp");
  ExpectNotes(ToggleSharp(NotesOfCode(u"5×6").front()), u"5×5", NoteEditFault::NoSharp, "a sharp goes");
  ExpectNotes(ToggleSharp(NotesOfCode(u"3").front()), u"", NoteEditFault::NoSharp, "ミ has none");
  ExpectNotes(ToggleSharp(NotesOfCode(u"7×3").front()), u"", NoteEditFault::NoSharp, "シ has none");
  ExpectNotes(ToggleSharp(NotesOfCode(u"0").front()), u"", NoteEditFault::NoSharp, "the rest has none");
}

TEST(NoteNames, AsTheListsNameThem) {
  EXPECT_EQ(NoteNameText(NotesOfCode(u"1×2").front()), u"ド# 中音域 4分");
  EXPECT_EQ(NoteNameText(NotesOfCode(u"3×2　　*").front()), u"ミ 低音域 付点8分");
  EXPECT_EQ(NoteNameText(NotesOfCode(u"0　　*×4").front()), u"休 全");
  EXPECT_EQ(SelectionSummaryText({}), u"");
  EXPECT_EQ(SelectionSummaryText(NotesOfCode(u"1　　2")), u"2 音符を選択: ド 中音域 4分、レ 中音域 4分");
  EXPECT_EQ(SelectionSummaryText(NotesOfCode(u"1　　2　　3　　0")),
            u"4 音符を選択: ド 中音域 4分、レ 中音域 4分、ミ 中音域 4分 …");
}

}  // namespace
}  // namespace tonarik
