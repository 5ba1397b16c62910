// Tests of the typing guide's bookkeeping: the entry after an edit, the
// problems told at entries, the presses before each entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_reader.h"
#include "typing_guide_steps.h"

namespace tonarik {
namespace {

TEST(EntryAfterEdit, SameEntryWhereItStillExistsElseTheNearest) {
  struct Case {
    const char* what;
    std::u16string before, after;
    int current, expected;
  };
  const Case cases[] = {
      {"an entry appended after it", u"1　2　3", u"1　2　3　4", 1, 1},
      {"two entries put in front", u"1　2　3", u"5　6　1　2　3", 1, 3},
      {"a blank put in front moves nothing but the place", u"1　2　3", u"　　1　2　3", 2, 2},
      {"the entry itself rewritten", u"1　2　3", u"1　2×3　3", 1, 1},
      {"the entry deleted: the one after it", u"1　2　3", u"1　3", 1, 1},
      {"the last entry deleted: the one before", u"1　2　3", u"1　2", 2, 1},
      {"entries before it deleted", u"1　2　3　4", u"3　4", 3, 1},
      {"a stretch around it replaced by one entry", u"1　2　3　4　5", u"1　6　5", 2, 1},
      {"everything deleted", u"1　2", u"", 1, -1},
      {"a guide on nothing comes to the first", u"", u"1　2", -1, 0},
      {"a length added to the entry", u"1　2　3", u"1　2*　3", 1, 1},
      {"a problem typed in front keeps the entry", u"1　2　3", u"1　x　2　3", 2, 2},
  };
  for (const Case& c : cases) {
    const CodeReading before = ReadCode(c.before);
    const CodeReading after = ReadCode(c.after);
    EXPECT_EQ(EntryAfterEdit(before.entries, after.entries, c.current), c.expected) << c.what;
  }
}

TEST(FirstProblemOfEntries, ProblemsGoToTheEntryAtOrAfterThem) {
  struct Case {
    std::u16string text;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {u"1　2　3", {-1, -1, -1}},
      {u"x　1　2", {0, -1}},            // before the first entry
      {u"1　x　y　2　3", {-1, 0, -1}},  // two problems, the first one told
      {u"1　2　x", {-1, 0}},            // after the last entry
      {u"x", {}},                       // no entry to tell it at
  };
  for (const Case& c : cases) EXPECT_EQ(FirstProblemOfEntries(ReadCode(c.text)), c.expected);
}

TEST(PressesBefore, RunningSumsWithTheWholeAtTheEnd) {
  const std::vector<CodeNote> notes = {{0, 0, 0, 0}, {0, 0, 0, 2}, {2, 0, 1, 1}};  // 1 / → 1 *×2 / 3×2 *
  EXPECT_EQ(PressesBefore(EntryPressesOf(notes)), (std::vector<std::int64_t>{0, 1, 5, 8}));
  EXPECT_EQ(PressesBefore({}), (std::vector<std::int64_t>{0}));
}

}  // namespace
}  // namespace tonarik
