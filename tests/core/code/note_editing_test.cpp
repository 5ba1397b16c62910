// Tests of transposing notes and stepping their lengths.
#include "note_editing.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace tonarik
