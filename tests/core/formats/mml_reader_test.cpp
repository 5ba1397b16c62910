// Tests of the MML reader: notes, lengths, octaves and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mml_reader.h"

namespace tonarik {
namespace {

using Notes = std::vector<VoiceNote>;

struct MmlCase {
  const char* name;
  std::string text;
  Notes notes;
  double tempo = 120;
  int skipped = 0;
  bool warned = false;
};

class MmlReading : public ::testing::TestWithParam<MmlCase> {};

TEST_P(MmlReading, GivesNotesInBeats) {
  const MmlCase& c = GetParam();
  const TextMelodyReading reading = ReadMml(c.text);
  ASSERT_TRUE(reading.has_value()) << std::string(reading.error().message.begin(), reading.error().message.end());
  EXPECT_EQ(reading->notes, c.notes);
  EXPECT_EQ(reading->tempoBpm, c.tempo);
  EXPECT_EQ(reading->skippedCommands, c.skipped);
  EXPECT_EQ(!reading->warnings.empty(), c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, MmlReading,
    ::testing::Values(
        MmlCase{"DefaultsOctaveFourQuarters",
                "cdefgab",
                {{60, 0, 1}, {62, 1, 1}, {64, 2, 1}, {65, 3, 1}, {67, 4, 1}, {69, 5, 1}, {71, 6, 1}}},
        MmlCase{"OctaveSteps", "o5c<c<c>>>c", {{72, 0, 1}, {60, 1, 1}, {48, 2, 1}, {84, 3, 1}}},
        MmlCase{"SharpsAndFlats", "c+d#e-f-b+", {{61, 0, 1}, {63, 1, 1}, {63, 2, 1}, {64, 3, 1}, {72, 4, 1}}},
        MmlCase{"LengthsAndDots",
                "c8d16e2.f4..g1",
                {{60, 0, 0.5}, {62, 0.5, 0.25}, {64, 0.75, 3}, {65, 3.75, 1.75}, {67, 5.5, 4}}},
        MmlCase{"DefaultLengthWithDot", "l8c d l4. e", {{60, 0, 0.5}, {62, 0.5, 0.5}, {64, 1, 1.5}}},
        MmlCase{"RestsAreGaps", "c r8 d r2 e", {{60, 0, 1}, {62, 1.5, 1}, {64, 4.5, 1}}},
        MmlCase{"TieSamePitch", "c4&c8 d", {{60, 0, 1.5}, {62, 1.5, 1}}},
        MmlCase{"CaretAddsLength", "c4^8^16 r4^4 d", {{60, 0, 1.75}, {62, 3.75, 1}}},
        MmlCase{"TempoAndCase", "T150 O3 C", {{48, 0, 1}}, 150},
        MmlCase{"BlanksAndLineBreaks", " c\r\n\td 8 .\n", {{60, 0, 1}, {62, 1, 0.75}}},
        MmlCase{"SkippedCommands", "v12 c q7 @3 d V10", {{60, 0, 1}, {62, 1, 1}}, 120, 4, true},
        MmlCase{"OnlyTheFirstPart", "c d; e f", {{60, 0, 1}, {62, 1, 1}}, 120, 0, true},
        MmlCase{"EmptyTextNoNotes", "", {}},
        MmlCase{
            "CommentLines", "#title Test\n  // by hand; with a semicolon\nc /* d; e */ d\n#", {{60, 0, 1}, {62, 1, 1}}},
        MmlCase{"BarLinesAndPRest", "c | d p8 | e", {{60, 0, 1}, {62, 1, 1}, {64, 2.5, 1}}},
        MmlCase{"NoteNumbers", "l8 n60 n61. n72,2", {{60, 0, 0.5}, {61, 0.5, 0.75}, {72, 1.25, 2}}},
        MmlCase{"BasicPlayModes",
                "MN c ML d MS MB e MF MN f",
                {{60, 0, 1}, {62, 1, 1}, {64, 2, 1}, {65, 3, 1}},
                120,
                6,
                true},
        MmlCase{"LoopTwiceByDefault", "[c d] e", {{60, 0, 1}, {62, 1, 1}, {60, 2, 1}, {62, 3, 1}, {64, 4, 1}}},
        MmlCase{"LoopCountAndRest", "[c r]3", {{60, 0, 1}, {60, 2, 1}, {60, 4, 1}}},
        MmlCase{"NestedLoops", "[[c]2 d]2", {{60, 0, 1}, {60, 1, 1}, {62, 2, 1}, {60, 3, 1}, {60, 4, 1}, {62, 5, 1}}},
        MmlCase{"LastPassEndsAtColon",
                "[c : d]3 e",
                {{60, 0, 1}, {62, 1, 1}, {60, 2, 1}, {62, 3, 1}, {60, 4, 1}, {64, 5, 1}}},
        MmlCase{"LoopOnceEndingAtColon", "[c : d]1 e", {{60, 0, 1}, {64, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MmlReader, TieToAnotherPitchKeepsBothAndWarns) {
  const TextMelodyReading reading = ReadMml("c&d");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->notes, (Notes{{60, 0, 1}, {62, 1, 1}}));
  ASSERT_EQ(reading->warnings.size(), 1u);
  EXPECT_EQ(reading->warnings[0], u"1行3列: 「&」の前後で音の高さが違うので、つなぎませんでした");
}

TEST(MmlReader, LaterTempoChangeWarnsAndKeepsTheFirst) {
  const TextMelodyReading reading = ReadMml("t100 c t90 d");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->tempoBpm, 100);
  EXPECT_EQ(reading->warnings,
            std::vector<std::u16string>{u"1行8列: 途中のテンポの変更は使わず、最初のテンポにしました"});
}

TEST(MmlReader, SkippedCommandWarnsOnceWithItsCount) {
  const TextMelodyReading reading = ReadMml("v1c\nv2d");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->warnings, std::vector<std::u16string>{u"1行1列: コマンド「v」を読み飛ばしました（全部で 2 回）"});
}

TEST(MmlReader, PartsSeparatedBySemicolons) {
  const auto parts = ReadMmlParts("t90 o5 l8 c d;\n o3 e ; ;\n");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].number, 1);
  EXPECT_EQ((*parts)[0].voice.notes, (Notes{{72, 0, 0.5}, {74, 0.5, 0.5}}));
  EXPECT_EQ((*parts)[1].number, 2);
  EXPECT_EQ((*parts)[1].voice.notes, (Notes{{52, 0, 1}}));
  EXPECT_EQ((*parts)[1].voice.tempoBpm, 90);
  EXPECT_EQ(
      ReadMml("c;d")->warnings,
      std::vector<std::u16string>{u"1行2列: 「;」から後のパートは読みませんでした（最初のパートだけを読みます）"});
}

struct BlockCase {
  const char* name;
  std::string text;
  std::vector<Notes> parts;  // each part's notes
};

class MmlBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MmlBlocks, ReadVoicesOnLinesAsParts) {
  const auto parts = ReadMmlParts(GetParam().text);
  ASSERT_TRUE(parts);
  std::vector<Notes> notes;
  for (const MelodyPart& part : *parts) notes.push_back(part.voice.notes);
  EXPECT_EQ(notes, GetParam().parts);
}

// Each line of a block goes on its own part with that part's octave and
// length, as collections of songs write several voices.
INSTANTIATE_TEST_SUITE_P(
    Form, MmlBlocks,
    ::testing::Values(
        BlockCase{"TwoVoicesInTwoBlocks",
                  "# Title: a canon\no4l4 c d\no3l8 e f\n\n>c <b\ng a\n",
                  {{{60, 0, 1}, {62, 1, 1}, {72, 2, 1}, {71, 3, 1}},
                   {{52, 0, 0.5}, {53, 0.5, 0.5}, {55, 1, 0.5}, {57, 1.5, 0.5}}}},
        // Lyrics as comments between the voices' lines belong to no voice.
        BlockCase{"CommentLinesBetweenVoices",
                  "o4 c\r\n# la\r\no5 d\r\n\r\ne\r\n# li\r\nf\r\n",
                  {{{60, 0, 1}, {64, 1, 1}}, {{74, 0, 1}, {77, 1, 1}}}},
        // One voice written in paragraphs: its lines do not all set it up,
        // or its paragraphs differ in lines.
        BlockCase{"ParagraphsOfOneVoice",
                  "o4 c d\ne f\n\ng a\nb >c\n",
                  {{{60, 0, 1}, {62, 1, 1}, {64, 2, 1}, {65, 3, 1}, {67, 4, 1}, {69, 5, 1}, {71, 6, 1}, {72, 7, 1}}}},
        BlockCase{"BlocksOfDifferentSizes", "o4 c\no4 d\n\ne\n", {{{60, 0, 1}, {62, 1, 1}, {64, 2, 1}}}},
        BlockCase{"OneBlockIsOneVoice", "o4 c\no5 d\n", {{{60, 0, 1}, {74, 1, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MmlReader, VoicesOnLinesKeepTheirPlacesInErrorsAndWarnings) {
  const TextMelodyReading bad = ReadMml("o4 c\no4 d\n\ne\nf3\n");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), (TextReadError{5, 2, u"音の長さ 3 は使えません（1, 2, 4, 8, 16, 32, 64）"}));
  // Octaves run on per voice: read as one voice across the lines, the
  // second voice's "<<<<<" would leave o0 from the first voice's o4.
  const auto parts = ReadMmlParts("o1 c\no5 c\n\n<c\n<<<<<c\n");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].voice.notes, (Notes{{24, 0, 1}, {12, 1, 1}}));
  EXPECT_EQ((*parts)[1].voice.notes, (Notes{{72, 0, 1}, {12, 1, 1}}));
  EXPECT_EQ(ReadMml("o4 c\no4 d\n\ne\nf\n")->warnings,
            std::vector<std::u16string>{u"次の行からのパートは読みませんでした（最初のパートだけを読みます）"});
}

// A part a ";" at a time; past the bound the rest is not read, so a file
// of a million parts reads as fast as one of a thousand.
TEST(MmlReader, PartsPastTheBoundAreLeftWithAWarning) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "c;";
  const auto parts = ReadMmlParts(text);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 1000u);
  EXPECT_EQ(parts->back().voice.notes, (Notes{{60, 0, 1}}));
  EXPECT_EQ(parts->front().voice.warnings,
            std::vector<std::u16string>{u"1行2000列: パートが 1000 を超えるので、その後は読みませんでした"});
}

TEST(MmlReader, LoopsWarnWhereTheyAreOdd) {
  EXPECT_EQ(ReadMml("[c d")->warnings,
            std::vector<std::u16string>{u"1行1列: 「[」の繰り返しが閉じていないので、一度だけにしました"});
  EXPECT_EQ(ReadMml("c ]")->warnings,
            std::vector<std::u16string>{u"1行3列: 「]」の前に「[」がないので、読み飛ばしました"});
  const TextMelodyReading huge = ReadMml("[[[[c]99]99]99]99");
  ASSERT_TRUE(huge.has_value());
  EXPECT_LE(huge->notes.size(), 200000u);
  EXPECT_EQ(huge->warnings.back(), u"1行15列: 繰り返しが長すぎるので、途中までにしました");
  EXPECT_EQ(ReadMml("/* open")->warnings, std::vector<std::u16string>{u"1行1列: 「/*」のコメントが閉じていません"});
}

struct MmlErrorCase {
  const char* name;
  std::string text;
  TextReadError error;
};

class MmlErrors : public ::testing::TestWithParam<MmlErrorCase> {};

TEST_P(MmlErrors, SayWhatAndWhere) {
  const TextMelodyReading reading = ReadMml(GetParam().text);
  ASSERT_FALSE(reading.has_value());
  EXPECT_EQ(reading.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, MmlErrors,
    ::testing::Values(
        MmlErrorCase{"LengthNotAllowed", "c d3", {1, 4, u"音の長さ 3 は使えません（1, 2, 4, 8, 16, 32, 64）"}},
        MmlErrorCase{"StrayNumber", "c4\n  12", {2, 3, u"数字の前にコマンドがありません"}},
        MmlErrorCase{"OctaveTooHigh", "o10", {1, 2, u"オクターブは o0 から o9 までです"}},
        MmlErrorCase{"StepBelowOctaveZero", "o0 c <", {1, 6, u"オクターブが o0 から o9 の外に出ます"}},
        MmlErrorCase{"TempoZero", "t0", {1, 2, u"テンポは 1 から 999 までです"}},
        MmlErrorCase{"TempoWithoutNumber", "t c", {1, 3, u"「t」の後にテンポの数がありません"}},
        MmlErrorCase{"DefaultLengthMissing", "l", {1, 2, u"「l」の後に音の長さがありません"}},
        MmlErrorCase{"CaretFirst", "^8", {1, 1, u"「^」の前に音符も休符もありません"}},
        MmlErrorCase{"TieAfterRest", "r&c", {1, 2, u"「&」の前に音符がありません"}},
        MmlErrorCase{"NonAsciiCharacter", "c \xE3\x81\x82", {1, 3, u"MML に使えない文字があります"}},
        MmlErrorCase{"NoteNumberTooHigh", "n128", {1, 2, u"「n」の音の番号は 0 から 127 までです"}},
        MmlErrorCase{"NoteNumberMissing", "n c", {1, 3, u"「n」の後に音の番号がありません"}},
        MmlErrorCase{"HugeNumberIsNoLength",
                     "c99999999999",
                     {1, 2, u"音の長さ 9999999 は使えません（1, 2, 4, 8, 16, 32, 64）"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonarik
