// Tests of comparing a phone's playing with the code: recordings rendered
// by the program's own renderer from the notes a slip would have the phone
// play, at a tempo of the phone's own, with a little noise, against the
// differences and the texts that name them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "code_reader.h"
#include "note_values.h"
#include "playing_comparison.h"
#include "playing_report.h"
#include "tone_renderer.h"

namespace tonarik {
namespace {

constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, La = 5, Rest = 7;
constexpr std::int16_t Quarter = 0, DottedEighth = 1, Eighth = 2, Half = 6;
constexpr std::int16_t Natural = 0, Sharp = 1;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;
constexpr int Rate = 22050;

// ドレミファ ソ ラ, a rest, ソ ソ (a → between), ファ# 低音域, ミ 高音域, ド 2分.
const std::vector<CodeNote> Melody = {
    {Do, Natural, Middle, Quarter}, {Re, Natural, Middle, Eighth},       {Mi, Natural, Middle, Eighth},
    {Fa, Natural, Middle, Quarter}, {So, Natural, Middle, DottedEighth}, {La, Natural, Middle, Eighth},
    {Rest, 0, 0, Quarter},          {So, Natural, Middle, Quarter},      {So, Natural, Middle, Eighth},
    {Fa, Sharp, Low, Quarter},      {Mi, Natural, High, Eighth},         {Re, Natural, Middle, Quarter},
    {Do, Natural, Middle, Half},
};

// The phone playing `played` at `bpm`: half a second of quiet noise, the
// melody, half a second more, noise some 40 dB under the tone throughout.
MonoAudio Recording(const std::vector<CodeNote>& played, int bpm, Waveform waveform = Waveform::Square,
                    unsigned seed = 1) {
  const std::vector<std::int16_t> tone = RenderAll(played, {bpm, waveform, Rate});
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0, 0.003f);
  MonoAudio audio{std::vector<float>(tone.size() + Rate, 0.0f), Rate};
  for (std::size_t i = 0; i < tone.size(); ++i) audio.samples[Rate / 2 + i] = tone[i] / 32768.0f * 0.5f;
  for (float& sample : audio.samples) sample += noise(random);
  return audio;
}

PlayingComparison Checked(const std::vector<CodeNote>& code, const MonoAudio& audio) {
  const auto checked = CheckPlaying(code, audio);
  EXPECT_TRUE(checked) << (checked ? "" : checked.error());
  return checked ? *checked : PlayingComparison{};
}

std::vector<CodeNote> With(std::vector<CodeNote> notes, std::size_t at, CodeNote note) {
  notes[at] = note;
  return notes;
}

struct SlipCase {
  const char* name;
  std::vector<CodeNote> played;
  std::size_t entry;
  DifferenceKind kind;
  std::u16string message;
};

std::vector<SlipCase> SlipCases() {
  std::vector<CodeNote> left = Melody;
  left.erase(left.begin() + 3);
  std::vector<CodeNote> twice = Melody;
  twice.insert(twice.begin() + 10, Melody[10]);
  // ソ →ソ typed as ソソ: the presses join, 1 + 1 = ソ #あり, with the second's length.
  std::vector<CodeNote> joined = Melody;
  joined.erase(joined.begin() + 7);
  joined[7] = {So, Sharp, Middle, Eighth};
  std::vector<CodeNote> extra = Melody;
  extra.insert(extra.begin() + 4, CodeNote{La, Natural, High, Eighth});
  std::vector<CodeNote> restLeft = Melody;
  restLeft.erase(restLeft.begin() + 6);
  return {
      {"press more", With(Melody, 1, {Re, Sharp, Middle, Eighth}), 1, DifferenceKind::OtherPitch,
       u"2 のところを 2×2 と押したようです"},
      {"press less", With(Melody, 9, {Fa, Natural, Low, Quarter}), 9, DifferenceKind::OtherPitch,
       u"4×4 のところを 4×3 と押したようです"},
      {"another key", With(Melody, 3, {So, Natural, Middle, Quarter}), 3, DifferenceKind::OtherPitch,
       u"4 のところを 5 と押したようです"},
      {"star more", With(Melody, 3, {Fa, Natural, Middle, DottedEighth}), 3, DifferenceKind::OtherLength,
       u"* が一つ多いようです"},
      {"star less", With(Melody, 5, {La, Natural, Middle, DottedEighth}), 5, DifferenceKind::OtherLength,
       u"* が一つ足りないようです"},
      {"last note's length", With(Melody, 12, {Do, Natural, Middle, Quarter}), 12, DifferenceKind::OtherLength,
       u"長さが4分に聞こえます（コードは2分）"},
      {"arrow left out", joined, 8, DifferenceKind::Joined, u"→ を押し忘れたようです"},
      {"entry left out", left, 3, DifferenceKind::NotHeard, u"この音符が抜けています"},
      {"entry twice", twice, 10, DifferenceKind::Doubled, u"この音符を二度入れたようです"},
      {"rest left out", restLeft, 6, DifferenceKind::NotHeard, u"この休符が抜けています"},
      {"a note the code lacks", extra, 4, DifferenceKind::Extra, u"この音符の前に、コードにない音が聞こえます"},
  };
}

TEST(ComparePlaying, EachSlipNamedAtTheEntryWithItsKeysAtAnyTempo) {
  // The phone's tempos: from 0.6 to 1.6 times the code's 120.
  for (const int bpm : {72, 120, 192}) {
    for (const SlipCase& slip : SlipCases()) {
      SCOPED_TRACE(std::string(slip.name) + " at " + std::to_string(bpm));
      const PlayingComparison comparison = Checked(Melody, Recording(slip.played, bpm));
      EXPECT_EQ(comparison.verdict, PlayingVerdict::Differ);
      EXPECT_EQ(comparison.differences, (std::vector<PlayingDifference>{{slip.entry, slip.kind, slip.message}}));
      EXPECT_NEAR(PhoneTempoBpm(comparison), bpm, bpm * 0.03);
    }
  }
}

TEST(ComparePlaying, TheCodeAsWrittenMatchesInEveryTimbreAndTempo) {
  for (const Waveform waveform : {Waveform::Square, Waveform::Triangle, Waveform::Sine})
    for (const int bpm : {75, 96, 150, 172}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(waveform)) + " at " + std::to_string(bpm));
      const PlayingComparison comparison = Checked(Melody, Recording(Melody, bpm, waveform, bpm));
      EXPECT_EQ(comparison.verdict, PlayingVerdict::Match);
      EXPECT_TRUE(comparison.differences.empty());
      EXPECT_EQ(comparison.noteCount, 12u);
    }
}

TEST(ComparePlaying, NoMelodyOrAnotherSongListsNothing) {
  const MonoAudio silence{std::vector<float>(Rate * 3, 0.0f), Rate};
  EXPECT_EQ(Checked(Melody, silence).verdict, PlayingVerdict::NoMelody);
  EXPECT_EQ(Checked(Melody, Recording({}, 120)).verdict, PlayingVerdict::NoMelody);
  const std::vector<CodeNote> stray = {{La, Natural, Middle, 3}};
  EXPECT_EQ(Checked(Melody, Recording(stray, 120)).verdict, PlayingVerdict::NoMelody);
  // Another song: a falling chromatic run far above the code.
  std::vector<CodeNote> other;
  for (int i = 0; i < 14; ++i) other.push_back(NoteAtSemitone(35 - i, Eighth));
  const PlayingComparison comparison = Checked(Melody, Recording(other, 120));
  EXPECT_EQ(comparison.verdict, PlayingVerdict::OtherSong);
  EXPECT_TRUE(comparison.differences.empty());
  // A code without notes matches silence.
  EXPECT_EQ(Checked({}, silence).verdict, PlayingVerdict::Match);
}

TEST(ComparePlaying, ARecordingThatCannotBeAnalysedSaysWhy) {
  EXPECT_FALSE(CheckPlaying(Melody, MonoAudio{{0.0f, 0.0f}, 0}));
  const auto cancelled = CheckPlaying(Melody, Recording(Melody, 120), [](double) { return false; });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), AnalysisCancelled);
}

TEST(PlayingReport, LinesNameTheEntryAndItsPlaceThenTheVerdict) {
  const std::u16string text = u"1　　2\r\n3×2　　*\n𝄞 4";
  const CodeReading reading = ReadCode(text);
  ASSERT_EQ(reading.entries.size(), 4u);
  PlayingComparison comparison;
  comparison.verdict = PlayingVerdict::Differ;
  comparison.differences = {{2, DifferenceKind::OtherLength, u"* が一つ多いようです"},
                            {3, DifferenceKind::NotHeard, u"この音符が抜けています"}};
  EXPECT_EQ(ComparisonReport(comparison, reading.entries, text),
            u"3\t2:1\t* が一つ多いようです\n4\t3:3\tこの音符が抜けています\n違いが 2 か所あります\n");
  comparison = {PlayingVerdict::Match, {}, 51, 0.1};
  EXPECT_EQ(VerdictText(comparison), u"一致しました（51 音符）");
  comparison.verdict = PlayingVerdict::NoMelody;
  EXPECT_EQ(VerdictText(comparison), u"録音に旋律が聞こえません（無音か雑音だけです）");
  comparison.verdict = PlayingVerdict::OtherSong;
  EXPECT_EQ(VerdictText(comparison), u"録音の旋律がコードと合いません（別の曲のようです）");
}

}  // namespace
}  // namespace tonarik
