// Tests of the note tables and of the choice built from them.
#include <gtest/gtest.h>

#include <vector>

#include "note_choice.h"
#include "note_tables.h"

namespace tonarik {
namespace {

template <std::size_t N>
std::vector<std::u16string_view> Entries(const std::array<std::u16string_view, N>& table) {
  return {table.begin(), table.end()};
}

using Texts = std::vector<std::u16string_view>;

// The order is the code format: a swapped entry would silently code every
// later note wrongly.
TEST(NoteTables, HoldExactTextsInCodeOrder) {
  EXPECT_EQ(Entries(PitchTable), (Texts{u"ド", u"レ", u"ミ", u"ファ", u"ソ", u"ラ", u"シ", u"休"}));
  EXPECT_EQ(Entries(LengthTable), (Texts{u"4分", u"付点8分", u"8分", u"16分", u"全", u"付点2分", u"2分", u"付点4分"}));
  EXPECT_EQ(Entries(SharpTable), (Texts{u"#なし", u"#あり"}));
  EXPECT_EQ(Entries(RegisterTable), (Texts{u"中音域", u"低音域", u"高音域"}));
}

TEST(NoteTables, DigitsAndSharpAreAscii) {
  EXPECT_EQ(LengthTable[0][0], u'4');
  EXPECT_EQ(LengthTable[3].substr(0, 2), u"16");
  EXPECT_EQ(SharpTable[1][0], u'#');
}

TEST(NoteTables, EntryTextOutsideATableIsEmpty) {
  EXPECT_EQ(EntryText(PitchTable, 7), u"休");
  for (int index : {-32768, -1, 8, 32767}) EXPECT_TRUE(EntryText(PitchTable, index).empty()) << index;
  EXPECT_TRUE(EntryText(SharpTable, 2).empty());
  EXPECT_TRUE(EntryText(RegisterTable, 3).empty());
}

TEST(NoteChoice, InitialChoiceIsNoPitchNaturalMiddleNoLength) {
  const NoteChoice choice = InitialNoteChoice();
  EXPECT_EQ(choice.pitchIndex, -1);
  EXPECT_EQ(choice.sharpIndex, 0);
  EXPECT_EQ(choice.registerIndex, 0);
  EXPECT_EQ(choice.lengthIndex, -1);
  EXPECT_EQ(choice.pitchText, u"");
  EXPECT_EQ(choice.sharpText, u"#なし");
  EXPECT_EQ(choice.registerText, u"中音域");
  EXPECT_EQ(choice.lengthText, u"");
}

}  // namespace
}  // namespace tonarik
