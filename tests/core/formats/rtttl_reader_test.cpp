// Tests of the RTTTL reader: defaults, notes and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtttl_reader.h"

namespace tonarik {
namespace {

using Notes = std::vector<VoiceNote>;

struct RtttlCase {
  const char* name;
  std::string text;
  Notes notes;
  double tempo = 63;
};

class RtttlReading : public ::testing::TestWithParam<RtttlCase> {};

TEST_P(RtttlReading, GivesNotesInBeats) {
  const RtttlCase& c = GetParam();
  const TextMelodyReading reading = ReadRtttl(c.text);
  ASSERT_TRUE(reading.has_value()) << std::string(reading.error().message.begin(), reading.error().message.end());
  EXPECT_EQ(reading->notes, c.notes);
  EXPECT_EQ(reading->tempoBpm, c.tempo);
  EXPECT_TRUE(reading->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Format, RtttlReading,
    ::testing::Values(
        RtttlCase{"AllSettings", "Tune:d=8,o=5,b=120:c,4e,f#6", {{72, 0, 0.5}, {76, 0.5, 1}, {90, 1.5, 0.5}}, 120},
        RtttlCase{"DefaultsWhereLeftOut", "Tune:b=100:a,8a4", {{93, 0, 1}, {69, 1, 0.5}}, 100},
        RtttlCase{"EmptySettings", "x::c", {{84, 0, 1}}},
        RtttlCase{"DotBeforeOctave", "x:d=4,o=5:c.6,8d", {{84, 0, 1.5}, {74, 1.5, 0.5}}},
        RtttlCase{"DotAfterOctave", "x:d=4,o=5:c6.,8d", {{84, 0, 1.5}, {74, 1.5, 0.5}}},
        RtttlCase{"DottedWithoutOctave", "x:o=5:8c#.,d", {{73, 0, 0.75}, {74, 0.75, 1}}},
        RtttlCase{"RestIsAGap", "x:o=4:c,2p,8p,c", {{60, 0, 1}, {60, 3.5, 1}}},
        RtttlCase{"UpperCaseBlanksAndH",
                  "X : D=8 , O=4 : C , h , 16P , b\n",
                  {{60, 0, 0.5}, {71, 0.5, 0.5}, {71, 1.25, 0.5}}},
        RtttlCase{"TrailingCommaAndNoNotes", "x:d=4:", {}},
        RtttlCase{"NameInAnotherEncoding", "\x83\x65\x83\x58:o=4:c", {{60, 0, 1}}},
        RtttlCase{"Flats", "x:o=4:db,8eb,bb,Ab5", {{61, 0, 1}, {63, 1, 0.5}, {70, 1.5, 1}, {80, 2.5, 1}}},
        RtttlCase{"SharpBeforeTheNote", "x:o=4:#f,8#c5.", {{66, 0, 1}, {73, 1, 0.75}}},
        RtttlCase{"BlanksAndLineBreaksSeparate",
                  "x:o=4:c d\r\n8e\n\n  f",
                  {{60, 0, 1}, {62, 1, 1}, {64, 2, 0.5}, {65, 2.5, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtttlReader, UnknownSettingIsSkippedWithAWarning) {
  const TextMelodyReading reading = ReadRtttl("x:d=4,l=15,b=90:c");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->tempoBpm, 90);
  EXPECT_EQ(reading->skippedCommands, 1);
  EXPECT_EQ(reading->warnings, std::vector<std::u16string>{u"1行7列: 知らない設定を読み飛ばしました"});
}

struct RtttlErrorCase {
  const char* name;
  std::string text;
  TextReadError error;
};

class RtttlErrors : public ::testing::TestWithParam<RtttlErrorCase> {};

TEST_P(RtttlErrors, SayWhatAndWhere) {
  const TextMelodyReading reading = ReadRtttl(GetParam().text);
  ASSERT_FALSE(reading.has_value());
  EXPECT_EQ(reading.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Format, RtttlErrors,
    ::testing::Values(
        RtttlErrorCase{
            "NoColon", "just a name", {1, 12, u"名前の後の「:」がありません（名前:d=4,o=6,b=63:音符 の形です）"}},
        RtttlErrorCase{"NoSecondColon", "x:d=4", {1, 6, u"設定の後の「:」がありません"}},
        RtttlErrorCase{"SettingWithoutValue", "x:d=:c", {1, 5, u"設定の「=」の後に数がありません"}},
        RtttlErrorCase{"DurationNotAllowed", "x:d=3:c", {1, 5, u"d は 1, 2, 4, 8, 16, 32, 64 のどれかです"}},
        RtttlErrorCase{"TempoZero", "x:b=0:c", {1, 5, u"b は 1 から 999 までです"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RtttlSkipCase {
  const char* name;
  std::string text;
  Notes notes;
  std::u16string warning;
};

class RtttlSkips : public ::testing::TestWithParam<RtttlSkipCase> {};

TEST_P(RtttlSkips, SkipTheTokenAndSayWhere) {
  const TextMelodyReading reading = ReadRtttl(GetParam().text);
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->notes, GetParam().notes);
  EXPECT_EQ(reading->warnings, std::vector<std::u16string>{GetParam().warning});
  EXPECT_EQ(reading->skippedCommands, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Format, RtttlSkips,
    ::testing::Values(
        RtttlSkipCase{"DurationNotAllowed",
                      "x:o=4:c,12d,e",
                      {{60, 0, 1}, {64, 1, 1}},
                      u"1行9列: 長さ 12 は使えません（1, 2, 4, 8, 16, 32, 64）。この音符を読み飛ばしました"},
        RtttlSkipCase{"NotANote",
                      "x:o=4:c,8x,e",
                      {{60, 0, 1}, {64, 1, 1}},
                      u"1行9列: 「x」は音符ではありません（a から g、休符は p）。この音符を読み飛ばしました"},
        RtttlSkipCase{"GarbageAfterANote",
                      "x:o=4:c,d?!,e",
                      {{60, 0, 1}, {64, 1, 1}},
                      u"1行9列: 「?」は音符の一部ではありません。この音符を読み飛ばしました"},
        RtttlSkipCase{
            "TwoDots", "x:o=4:c.6.,d", {{62, 0, 1}}, u"1行7列: 付点は一つだけです。この音符を読み飛ばしました"},
        RtttlSkipCase{"SecondLine",
                      "x:o=4:c,\nd,?",
                      {{60, 0, 1}, {62, 1, 1}},
                      u"2行3列: 「?」は音符ではありません（a から g、休符は p）。この音符を読み飛ばしました"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonarik
