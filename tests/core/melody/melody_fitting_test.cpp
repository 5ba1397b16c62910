// Tests of fitting a melody to the phone and of the code composed from it.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "entry_composer.h"
#include "melody_fitting.h"
#include "note_composer.h"

namespace tonarik {
namespace {

using Notes = std::vector<VoiceNote>;
using Code = std::vector<CodeNote>;

constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, La = 5, Rest = 7;
constexpr std::int16_t Quarter = 0, Eighth = 2, Sixteenth = 3, Whole = 4;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;

CodeNote NoteOf(std::int16_t pitch, std::int16_t length, std::int16_t reg = Middle, std::int16_t sharp = 0) {
  return {pitch, sharp, reg, length};
}
CodeNote RestOf(std::int16_t length) { return {Rest, 0, 0, length}; }

struct FitCase {
  const char* name;
  Notes notes;
  Code code;
  int octaveMove = 0;
  int movedIntoRange = 0;
  int split = 0;
  int chords = 0;
};

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, GivesEntriesAndCounts) {
  const FitCase& c = GetParam();
  MelodyVoice voice;
  voice.notes = c.notes;
  const auto fitting = FitMelody(voice);
  ASSERT_TRUE(fitting.has_value());
  const FittedMelody& fitted = *fitting;
  EXPECT_EQ(fitted.notes, c.code);
  EXPECT_EQ(fitted.report.octaveMove, c.octaveMove);
  EXPECT_EQ(fitted.report.notesMovedIntoRange, c.movedIntoRange);
  EXPECT_EQ(fitted.report.durationsSplit, c.split);
  EXPECT_EQ(fitted.report.chordsReduced, c.chords);
  EXPECT_EQ(fitted.report.notesRead, static_cast<int>(c.notes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Fitting,
    ::testing::Values(
        // C4-C5 also fits an octave lower; a melody that fits stays as written.
        FitCase{"InRangeStays",
                {{60, 0, 1}, {64, 1, 0.5}, {72, 1.5, 0.5}},
                {NoteOf(Do, Quarter), NoteOf(Mi, Eighth), NoteOf(Do, Eighth, High)}},
        // A melody moved into the phone that fits in more than one octave
        // lands in 中音域, not in the first register it fits.
        FitCase{"OctaveMoveDown",
                {{84, 0, 1}, {88, 1, 1}, {91, 2, 1}},
                {NoteOf(Do, Quarter), NoteOf(Mi, Quarter), NoteOf(So, Quarter)},
                -2},
        FitCase{"OctaveMoveUp", {{36, 0, 1}, {40, 1, 1}}, {NoteOf(Do, Quarter), NoteOf(Mi, Quarter)}, 2},
        // C3-A4 fits no other octave whole: it stays where all of it fits.
        FitCase{"WideMelodyWhereItFits", {{48, 0, 1}, {69, 1, 1}}, {NoteOf(Do, Quarter, Low), NoteOf(La, Quarter)}},
        // G5-G6 fits an octave or two lower: two, where its middle D4 is
        // nearer the middle of 中音域 than D5.
        FitCase{"HighTuneComesDown", {{79, 0, 1}, {91, 1, 1}}, {NoteOf(So, Quarter, Low), NoteOf(So, Quarter)}, -2},
        FitCase{"OutlierFolded",
                {{60, 0, 1}, {62, 1, 1}, {100, 2, 1}},
                {NoteOf(Do, Quarter), NoteOf(Re, Quarter), NoteOf(Mi, Quarter, High)},
                0,
                1},
        FitCase{"SharpsOnly",
                {{61, 0, 1}, {65, 1, 1}, {70, 2, 1}, {71, 3, 1}, {72, 4, 1}},
                {NoteOf(Do, Quarter, Middle, 1), NoteOf(Fa, Quarter), NoteOf(La, Quarter, Middle, 1),
                 NoteOf(6, Quarter), NoteOf(Do, Quarter, High)}},
        FitCase{"SplitIntoNoteAndRest",
                {{60, 0, 1.25}, {62, 1.25, 5}},
                {NoteOf(Do, Quarter), RestOf(Sixteenth), NoteOf(Re, Whole), RestOf(Quarter)},
                0,
                0,
                2},
        FitCase{
            "GapBecomesRest", {{60, 0, 1}, {62, 1.5, 1}}, {NoteOf(Do, Quarter), RestOf(Eighth), NoteOf(Re, Quarter)}},
        FitCase{"LeadingSilenceDropped",
                {{60, 1, 1}, {62, 2.5, 1}},
                {NoteOf(Do, Quarter), RestOf(Eighth), NoteOf(Re, Quarter)}},
        FitCase{
            "GapUnderASixteenthJoinsTheNote", {{60, 0, 0.9}, {62, 1, 0.5}}, {NoteOf(Do, Quarter), NoteOf(Re, Eighth)}},
        FitCase{"OverlapEndsAtNextOnset", {{60, 0, 2}, {62, 1, 1}}, {NoteOf(Do, Quarter), NoteOf(Re, Quarter)}},
        FitCase{"ChordKeepsHighest",
                {{60, 0, 1}, {67, 0, 1}, {64, 0, 1}, {62, 1, 1}},
                {NoteOf(So, Quarter), NoteOf(Re, Quarter)},
                0,
                0,
                0,
                1},
        // c32 d16. e8: the 32nd becomes a 16th taken from the next note.
        FitCase{"ThirtySecondNote",
                {{60, 0, 0.125}, {62, 0.125, 0.375}, {64, 0.5, 0.5}},
                {NoteOf(Do, Sixteenth), NoteOf(Re, Sixteenth), NoteOf(Mi, Eighth)}},
        FitCase{"OffGridOnsetsRounded", {{60, 0.02, 0.49}, {62, 0.51, 0.5}}, {NoteOf(Do, Eighth), NoteOf(Re, Eighth)}},
        FitCase{"NoNotes", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  const char* name;
  Notes notes;
  bool textEmpty;
  std::int32_t lastPitch;
  std::u16string code;
};

class FittedCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FittedCode, GoesThroughTheComposer) {
  const CodeCase& c = GetParam();
  MelodyVoice voice;
  voice.notes = c.notes;
  const FittedMelody fitted = FitMelody(voice).value();
  EXPECT_EQ(ComposeEntries(fitted.notes, c.textEmpty, c.lastPitch).text, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FittedCode,
    ::testing::Values(
        CodeCase{"RepeatedPitch", {{60, 0, 1}, {60, 1, 1}}, true, NoLastPitch, u"1　　→　　1　　"},
        CodeCase{"RepeatedPitchAcrossARest", {{60, 0, 1}, {60, 2, 0.5}}, true, NoLastPitch, u"1　　0　　1　　*×2　　"},
        CodeCase{"RepeatAcrossTheJoin", {{60, 0, 1}}, false, Do, u"→　　1　　"},
        CodeCase{"EmptiedTextIsNoRepeat", {{60, 0, 1}}, true, Do, u"1　　"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fitting, MelodyBeyondTheLongestIsRefused) {
  MelodyVoice voice;
  voice.notes = {{60, 0, 1}, {62, LongestMelodyBeats, 1}};
  const auto fitted = FitMelody(voice);
  ASSERT_FALSE(fitted.has_value());
  EXPECT_EQ(fitted.error(), u"曲が長すぎます（4分音符で 100000 拍まで）");
}

TEST(Fitting, ReportLinesNameEveryAdjustment) {
  MelodyVoice voice;
  voice.notes = {{84, 0, 1}, {86, 1, 1.25}, {86, 1, 1}, {120, 3, 1}};
  voice.tempoBpm = 97.25;
  voice.skippedCommands = 2;
  voice.warnings = {u"1行1列: コマンド「v」を読み飛ばしました（全部で 2 回）"};
  const FittedMelody fitted = FitMelody(voice).value();
  EXPECT_TRUE(AnythingAdjusted(fitted.report));
  EXPECT_EQ(ReportLines(fitted.report), (std::vector<std::u16string>{
                                            u"読み込んだ音符: 4",
                                            u"書き込んだ音符: 3",
                                            u"曲全体を 2 オクターブ下げました",
                                            u"音域の外の音符をオクターブ移して入れました: 1",
                                            u"長さが合わず音符と休符に分けました: 1",
                                            u"和音を一番高い音だけにしました: 1 か所",
                                            u"読み飛ばしたコマンド: 2",
                                            u"テンポ: 97.3（電話機のテンポは手で設定してください）",
                                            u"1行1列: コマンド「v」を読み飛ばしました（全部で 2 回）",
                                        }));
}

TEST(Fitting, PlainMelodyHasNothingToReport) {
  MelodyVoice voice;
  voice.notes = {{60, 0, 1}};
  EXPECT_FALSE(AnythingAdjusted(FitMelody(voice)->report));
  EXPECT_EQ(TempoText(120), u"120");
}

TEST(FitMelody, SilenceDroppedAndLongMelodiesToldInTheReport) {
  MelodyVoice voice;
  voice.beatsPerBar = 3;
  voice.notes = {{60, 6, 1}, {62, 7, 1}};
  voice.endBeats = 9.5;  // half a bar of 3/4 after the last note
  const auto fitted = FitMelody(voice);
  ASSERT_TRUE(fitted.has_value());
  EXPECT_EQ(fitted->report.silentBarsBefore, 2);
  EXPECT_EQ(fitted->report.silentBarsAfter, 0.5);
  const std::vector<std::u16string> lines = ReportLines(fitted->report);
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"最初の音符の前の無音を除きました: 2 小節"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"最後の音符の後の無音を除きました: 0.5 小節"), lines.end());
  EXPECT_TRUE(AnythingAdjusted(fitted->report));

  MelodyVoice many;
  for (int i = 0; i <= ManyNotes; ++i) many.notes.push_back({60, static_cast<double>(i), 1});
  const auto long_ = FitMelody(many);
  ASSERT_TRUE(long_.has_value());
  const std::vector<std::u16string> manyLines = ReportLines(long_->report);
  EXPECT_EQ(long_->notes.size(), 1001u);
  EXPECT_NE(
      std::find(
          manyLines.begin(), manyLines.end(),
          u"音符が 1001 個あります。電話機に入るのはずっと少ないので、ピアノロールで要らない所を切り取ってください"),
      manyLines.end());
}

}  // namespace
}  // namespace tonarik
