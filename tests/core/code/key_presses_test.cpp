// Tests of the key presses of a code and of the press sheet's rows and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "code_reader.h"
#include "key_presses.h"
#include "press_sheet.h"

namespace tonarik {
namespace {

using Presses = std::vector<KeyPress>;

constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, Ti = 6, Rest = 7;
constexpr std::int16_t Quarter = 0, DottedEighth = 1, Eighth = 2, Sixteenth = 3, Whole = 4;
constexpr std::int16_t Natural = 0, Sharp = 1;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;

constexpr char16_t Star = StarKey, Cursor = CursorKey;

}  // namespace

// Failures name the key and the count.
void PrintTo(const KeyPress& press, std::ostream* out) {
  *out << "{U+" << std::hex << static_cast<int>(press.key) << std::dec << " x" << press.count << "}";
}

namespace {

char16_t KeyOf(std::int16_t pitch) { return pitch == Rest ? u'0' : static_cast<char16_t>(u'1' + pitch); }

// ド 4分, ド 8分, ミ 付点8分 低音域, ファ 16分 高音域 #あり, 休 全, 休 付点8分:
// "1　　→　　1　　*×2　　3×2　　*　　4×6　　*×3　　0　　*×4　　→　　0　　*×1　　".
const std::vector<CodeNote> WorkedExample = {
    {Do, Natural, Middle, Quarter}, {Do, Natural, Middle, Eighth}, {Mi, Natural, Low, DottedEighth},
    {Fa, Sharp, High, Sixteenth},   {Rest, 0, 0, Whole},           {Rest, 0, 0, DottedEighth},
};

TEST(EntryPressesOf, PitchKeyForEveryPitchRegisterAndSemitone) {
  // How often the pitch's key is pressed: ミ and シ have no sharp, so a sharp
  // held for them changes nothing.
  struct Row {
    std::int16_t reg, sharp;
    int miTi, other;
  };
  const Row rows[] = {
      {Middle, Natural, 1, 1}, {Middle, Sharp, 1, 2}, {Low, Natural, 2, 3},
      {Low, Sharp, 2, 4},      {High, Natural, 3, 5}, {High, Sharp, 3, 6},
  };
  for (const Row& row : rows) {
    for (std::int16_t pitch = Do; pitch <= Ti; ++pitch) {
      const CodeNote note{pitch, row.sharp, row.reg, Quarter};
      const int count = pitch == Mi || pitch == Ti ? row.miTi : row.other;
      const std::vector<EntryPresses> entries = EntryPressesOf({&note, 1});
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].presses, (Presses{{KeyOf(pitch), count}}))
          << "pitch " << pitch << " register " << row.reg << " sharp " << row.sharp;
      EXPECT_EQ(entries[0].count, count);
    }
  }
}

TEST(EntryPressesOf, StarPressesForEveryLengthOfNoteAndRest) {
  // 4分 has no star; a rest's 付点8分 is written *×1 and is still one press.
  const int stars[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (std::int16_t length = 0; length < 8; ++length) {
    for (const CodeNote note : {CodeNote{So, Natural, Middle, length}, CodeNote{Rest, 0, 0, length}}) {
      Presses expected = {{KeyOf(note.pitchIndex), 1}};
      if (stars[length] > 0) expected.push_back({Star, stars[length]});
      const std::vector<EntryPresses> entries = EntryPressesOf({&note, 1});
      EXPECT_EQ(entries[0].presses, expected) << "pitch " << note.pitchIndex << " length " << length;
      EXPECT_EQ(entries[0].count, 1 + stars[length]);
    }
  }
}

TEST(EntryPressesOf, WorkedExampleEntryByEntry) {
  const std::vector<EntryPresses> entries = EntryPressesOf(WorkedExample);
  const std::vector<EntryPresses> expected = {
      {u"1　　", {{u'1', 1}}, 1},
      {u"→　　1　　*×2　　", {{Cursor, 1}, {u'1', 1}, {Star, 2}}, 4},
      {u"3×2　　*　　", {{u'3', 2}, {Star, 1}}, 3},
      {u"4×6　　*×3　　", {{u'4', 6}, {Star, 3}}, 9},
      {u"0　　*×4　　", {{u'0', 1}, {Star, 4}}, 5},
      {u"→　　0　　*×1　　", {{Cursor, 1}, {u'0', 1}, {Star, 1}}, 3},
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(TotalPresses(entries), 25);
}

TEST(EntryPressesOf, ArrowWherePitchRepeatsWhateverTheTextSays) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<Presses> expected;
  };
  const Case cases[] = {
      {"hand edit without the arrow", u"1　　1×3　　", {{{u'1', 1}}, {{Cursor, 1}, {u'1', 3}}}},
      {"an arrow where none belongs", u"1　　→　　2　　", {{{u'1', 1}}, {{u'2', 1}}}},
      {"rest after rest", u"0　　0　　*", {{{u'0', 1}}, {{Cursor, 1}, {u'0', 1}, {Star, 1}}}},
      {"a pitch back after another", u"5　　6　　5", {{{u'5', 1}}, {{u'6', 1}}, {{u'5', 1}}}},
      {"register and length differ, pitch the same",
       u"2×5　*×4　2",
       {{{u'2', 5}, {Star, 4}}, {{Cursor, 1}, {u'2', 1}}}},
      {"an arrow first costs nothing", u"→　　3", {{{u'3', 1}}}},
  };
  for (const Case& c : cases) {
    std::vector<CodeNote> notes;
    for (const CodeEntry& entry : ReadCode(c.text).entries) notes.push_back(entry.note);
    std::vector<Presses> presses;
    for (const EntryPresses& entry : EntryPressesOf(notes)) presses.push_back(entry.presses);
    EXPECT_EQ(presses, c.expected) << c.what;
  }
}

TEST(EntryPressesOf, EmptyCodeCostsNothing) {
  EXPECT_TRUE(EntryPressesOf({}).empty());
  EXPECT_EQ(TotalPresses({}), 0);
}

TEST(PressesOfCode, TokenRule) {
  struct Case {
    std::u16string code;
    Presses expected;
  };
  const Case cases[] = {
      {u"3×2　　", {{u'3', 2}}},
      {u"7", {{u'7', 1}}},
      {u"*", {{Star, 1}}},
      {u"*×7", {{Star, 7}}},
      {u"→", {{Cursor, 1}}},
      {u"1*", {{u'1', 1}, {Star, 1}}},
      {u"12", {{u'1', 1}, {u'2', 1}}},
      {u"　　 \t\n", {}},
      {u"", {}},
      {u"5×", {{u'5', 1}}},                // no count after ×
      {u"×3", {}},                         // a count with no key
      {u"aあ1", {{u'1', 1}}},              // what is no key costs nothing
      {u"2×99999999999", {{u'2', 1000}}},  // counting stops instead of overflowing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PressesOfCode(c.code), c.expected);
  }
}

TEST(PressTexts, CompactAndSpelled) {
  struct Case {
    Presses presses;
    std::u16string compact, spelled;
  };
  const Case cases[] = {
      {{{Cursor, 1}, {u'3', 2}, {Star, 1}}, u"→ 3×2 *", u"→ を1回、3 を2回、* を1回"},
      {{{u'0', 1}, {Star, 4}}, u"0 *×4", u"0 を1回、* を4回"},
      {{{u'1', 1}}, u"1", u"1 を1回"},
      {{}, u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompactPresses(c.presses), c.compact);
    EXPECT_EQ(SpelledPresses(c.presses), c.spelled);
  }
}

TEST(SheetRows, WorkedExampleRowByRow) {
  const std::vector<SheetRow> expected = {
      {1, u"ド", u"中音域", u"#なし", u"4分", u"1", u"1 を1回", 1},
      {2, u"ド", u"中音域", u"#なし", u"8分", u"→　　1　　*×2", u"→ を1回、1 を1回、* を2回", 5},
      {3, u"ミ", u"低音域", u"#なし", u"付点8分", u"3×2　　*", u"3 を2回、* を1回", 8},
      {4, u"ファ", u"高音域", u"#あり", u"16分", u"4×6　　*×3", u"4 を6回、* を3回", 17},
      {5, u"休", u"", u"", u"全", u"0　　*×4", u"0 を1回、* を4回", 22},
      {6, u"休", u"", u"", u"付点8分", u"→　　0　　*×1", u"→ を1回、0 を1回、* を1回", 25},
  };
  EXPECT_EQ(SheetRows(WorkedExample), expected);
  EXPECT_TRUE(SheetRows({}).empty());
}

TEST(SheetTexts, NamesSummaryAndPageNumber) {
  struct Case {
    CodeNote note;
    std::u16string name;
  };
  const Case cases[] = {
      {{Mi, Natural, Low, DottedEighth}, u"ミ 低音域 付点8分"},
      {{Fa, Sharp, High, Sixteenth}, u"ファ #あり 高音域 16分"},
      {{Re, Natural, Middle, Quarter}, u"レ 中音域 4分"},
      {{Rest, 0, 0, Whole}, u"休 全"},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryName(c.note), c.name);
  EXPECT_EQ(SheetSummary(120, {40, 11}, 140), u"テンポ 120　51（音符 40・休符 11）　押す回数 140 回");
  const CodeNote notes[] = {{Mi, Natural, Low, Quarter}, {Rest, 0, 0, Whole}, {Fa, Sharp, High, Sixteenth}};
  EXPECT_EQ(CountEntries(notes), (EntryCounts{2, 1}));
  EXPECT_EQ(EntryCountText(CountEntries({})), u"0（音符 0・休符 0）");
  EXPECT_EQ(SheetPageNumber(2, 5), u"2 / 5 ページ");
}

TEST(SheetTitleFromFileName, NameWithoutFoldersAndExtension) {
  struct Case {
    std::u16string path, title;
  };
  const Case cases[] = {
      {u"/曲/さくら.txt", u"さくら"},
      {u"C:\\曲\\melody.v2.txt", u"melody.v2"},
      {u"melody", u"melody"},
      {u"/home/user/.txt", u".txt"},
      {u"", u"無題"},
      {u"/曲/", u"無題"},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetTitleFromFileName(c.path), c.title);
}

}  // namespace
}  // namespace tonarik
