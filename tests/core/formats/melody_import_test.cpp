// The melody import pipeline: each format's failure with its place, the
// track chooser's say, and the tempo to play at.
#include "melody_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "midi_test_files.h"
#include "tone_renderer.h"

namespace tonarik {
namespace {

using midifile::Track;

struct FailureCase {
  const char* name;
  MelodyFormat format;
  std::string bytes;
  std::u16string line;  // ImportFailureLine
  std::optional<std::size_t> byteOffset;
  std::optional<TextPlace> textPlace;
};

class ImportFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ImportFailures, SayWhatAndWhere) {
  const FailureCase& c = GetParam();
#ifndef TONARIK_HAVE_EXPAT
  if (c.format == MelodyFormat::MusicXml) GTEST_SKIP() << "a build without expat reads no MusicXML";
#endif
  const auto melody = ImportMelody(c.bytes, c.format, TakeProposed);
  ASSERT_FALSE(melody.has_value());
  EXPECT_EQ(ImportFailureLine(melody.error()), c.line);
  EXPECT_EQ(melody.error().byteOffset, c.byteOffset);
  EXPECT_EQ(melody.error().textPlace, c.textPlace);
  EXPECT_FALSE(melody.error().cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImportFailures,
    ::testing::Values(FailureCase{"MidiByOffset", MelodyFormat::Midi, "MThd",
                                  u"ファイルが途中で切れています（4 バイト目: ヘッダーの長さがありません）", 4,
                                  std::nullopt},
                      FailureCase{"MmlByLineAndColumn", MelodyFormat::Mml, "c\nd3",
                                  u"2行2列: 音の長さ 3 は使えません（1, 2, 4, 8, 16, 32, 64）", std::nullopt,
                                  TextPlace{2, 2}},
                      FailureCase{"RtttlByLineAndColumn", MelodyFormat::Rtttl, "x",
                                  u"1行2列: 名前の後の「:」がありません（名前:d=4,o=6,b=63:音符 の形です）",
                                  std::nullopt, TextPlace{1, 2}},
                      FailureCase{"MusicXmlPlaceInTheWords", MelodyFormat::MusicXml, "<score-partwise>",
                                  u"1行17列: XML として読めません（no element found）", std::nullopt, std::nullopt},
                      FailureCase{"AbcWithoutTune", MelodyFormat::Abc, "", u"1行1列: ABC の曲がありません",
                                  std::nullopt, TextPlace{1, 1}},
                      FailureCase{"FittingRefusal", MelodyFormat::Mml, "l1" + std::string(25001, 'r') + "c",
                                  u"曲が長すぎます（4分音符で 100000 拍まで）", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop asked while the reader is in its main loop ends the import as
// cancelled, whatever the format: each input is past the steps between two
// looks at the stop.
TEST(ImportMelody, AStopEndsTheReadingAsCancelled) {
  const std::size_t steps = 2 * CancelCheck::StepsPerLook;
  Track track;
  for (std::size_t i = 0; i < steps; ++i) track.on(10, 0, 60).off(10, 0, 60);
  std::string score = R"(<score-partwise><part-list><score-part id="P1"><part-name>p</part-name></score-part>)"
                      R"(</part-list><part id="P1"><measure number="1">)";
  for (std::size_t i = 0; i < steps; ++i)
    score += "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>";
  score += "</measure></part></score-partwise>";
  std::string abc;
  for (std::size_t i = 1; i <= 3; ++i) abc += "X:" + std::to_string(i) + "\nK:C\nC\n\n";
  std::string rtttl = "x:d=4,o=5,b=100:";
  for (std::size_t i = 0; i < steps; ++i) rtttl += "c,";
  const struct {
    MelodyFormat format;
    std::string bytes;
  } cases[] = {
      {MelodyFormat::Midi, midifile::Song(0, 96, {track.end()})},
      {MelodyFormat::Mml, std::string(steps, 'c')},
      {MelodyFormat::Rtttl, rtttl},
      {MelodyFormat::MusicXml, score},
      {MelodyFormat::Abc, abc},
  };
  CancelToken stopped;
  stopped.requestStop();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
#ifndef TONARIK_HAVE_EXPAT
    if (c.format == MelodyFormat::MusicXml) continue;
#endif
    ASSERT_TRUE(ImportMelody(c.bytes, c.format, TakeProposed)) << "reads without a stop";
    const auto melody = ImportMelody(c.bytes, c.format, ImportChoices{TakeProposed, {}, stopped});
    ASSERT_FALSE(melody);
    EXPECT_TRUE(melody.error().cancelled);
    EXPECT_EQ(melody.error().message, u"");
  }
}

TEST(ImportMelody, TheChooserSaysWhichTrackOrCancels) {
  const std::string file =
      midifile::Song(1, 96, {Track().melody(0, {{60, 96}}).end(), Track().melody(1, {{72, 96}, {74, 96}}).end()});
  std::vector<int> proposed;
  const auto second =
      ImportMelody(file, MelodyFormat::Midi, [&](const MelodyChoices& choices) -> Expected<int, ImportFailure> {
        proposed.push_back(choices.proposed);
        return 2;
      });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->report.notesRead, 2);
  EXPECT_EQ(proposed.size(), 1u);

  const auto cancelled =
      ImportMelody(file, MelodyFormat::Midi, [](const MelodyChoices&) -> Expected<int, ImportFailure> {
        return Unexpected(ImportFailure{{}, {}, {}, true});
      });
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_TRUE(cancelled.error().cancelled);
}

struct SeveralCase {
  const char* name;
  MelodyFormat format;
  std::string bytes;
  MelodyChoiceKind kind;
  std::vector<MelodyChoice> choices;
  int proposed;
};

class FilesOfSeveral : public ::testing::TestWithParam<SeveralCase> {};

// What the chooser is shown, and that the one it names is what comes in,
// as the preview said it would.
TEST_P(FilesOfSeveral, ListTheirChoicesAndImportTheOneChosen) {
  const SeveralCase& c = GetParam();
#ifndef TONARIK_HAVE_EXPAT
  if (c.format == MelodyFormat::MusicXml) GTEST_SKIP() << "a build without expat reads no MusicXML";
#endif
  std::optional<MelodyChoices> seen;
  std::optional<ImportedMelody> previewed;
  const auto melody =
      ImportMelody(c.bytes, c.format, [&](const MelodyChoices& choices) -> Expected<int, ImportFailure> {
        seen = choices;
        const int last = choices.choices.back().number;
        if (auto heard = choices.melodyOf(last)) previewed = *heard;
        return last;
      });
  ASSERT_TRUE(melody.has_value());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->kind, c.kind);
  EXPECT_EQ(seen->choices, c.choices);
  EXPECT_EQ(seen->proposed, c.proposed);
  ASSERT_TRUE(previewed.has_value());
  EXPECT_EQ(previewed->notes, melody->notes);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FilesOfSeveral,
    ::testing::Values(SeveralCase{"MmlParts",
                                  MelodyFormat::Mml,
                                  "o3 c e g; o5 c d",
                                  MelodyChoiceKind::Part,
                                  {{1, u"", u"", false, 3, 48, 55}, {2, u"", u"", false, 2, 72, 74}},
                                  2},
                      SeveralCase{
                          "MusicXmlParts",
                          MelodyFormat::MusicXml,
                          "<score-partwise><part-list><score-part id=\"A\"><part-name>Melody</part-name></score-part>"
                          "<score-part id=\"B\"><part-name>Bass</part-name></score-part></part-list>"
                          "<part "
                          "id=\"A\"><measure><note><pitch><step>C</step><octave>5</octave></pitch><duration>1</"
                          "duration></note></measure></part>"
                          "<part "
                          "id=\"B\"><measure><note><pitch><step>C</step><octave>2</octave></pitch><duration>1</"
                          "duration></note></measure></part>"
                          "</score-partwise>",
                          MelodyChoiceKind::Part,
                          {{1, u"Melody", u"", false, 1, 72, 72}, {2, u"Bass", u"", false, 1, 36, 36}},
                          1},
                      SeveralCase{"AbcTunes",
                                  MelodyFormat::Abc,
                                  "X:2\nT:First\nK:C\nC D\n\nX:9\nT:Second\nK:G\nF\n",
                                  MelodyChoiceKind::Tune,
                                  {{2, u"First", u"", false, 2, 60, 62}, {9, u"Second", u"", false, 1, 66, 66}},
                                  2}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(TONARIK_FIXTURES_DIR "/") + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The folk tune three ways: as abc2midi wrote it, as a score editor saved
// that MIDI file as MusicXML (musicxml/musescore_sakura.musicxml), and the
// ABC text itself; each import picks the tune and gives the same code.
TEST(ImportMelody, TheSameTuneFromMidiMusicXmlAndAbc) {
  const auto fromMidi = ImportMelody(Fixture("sakura.mid"), MelodyFormat::Midi, TakeProposed);
  ASSERT_TRUE(fromMidi.has_value());
  std::optional<MelodyChoices> parts;
  const auto fromScore = ImportMelody(Fixture("musicxml/musescore_sakura.musicxml"), MelodyFormat::MusicXml,
                                      [&](const MelodyChoices& choices) -> Expected<int, ImportFailure> {
                                        parts = choices;
                                        return choices.proposed;
                                      });
  const auto fromAbc = ImportMelody(Fixture("sakura.abc"), MelodyFormat::Abc, TakeProposed);
#ifdef TONARIK_HAVE_EXPAT
  ASSERT_TRUE(fromScore.has_value());
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->choices.size(), 3u);
  EXPECT_EQ(parts->choices[0].name, u"Flute, Sakura");
  EXPECT_TRUE(parts->choices[2].drums);
  EXPECT_EQ(parts->proposed, 1);
  EXPECT_EQ(fromScore->notes, fromMidi->notes);
#endif
  ASSERT_TRUE(fromAbc.has_value());
  EXPECT_EQ(fromAbc->notes, fromMidi->notes);
  EXPECT_EQ(fromAbc->tempoBpm, 80);
}

// A grace note is told once, by its own line, and not again among the
// commands skipped.
TEST(ImportMelody, GraceNotesAreToldOnce) {
  struct Row {
    MelodyFormat format;
    std::string text;
  };
  const std::vector<Row> rows = {
      {MelodyFormat::Abc, "X:1\nK:C\n{g}C {ag}D E|\n"},
      {MelodyFormat::MusicXml,
       "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure>"
       "<attributes><divisions>1</divisions></attributes>"
       "<note><grace/><pitch><step>G</step><octave>5</octave></pitch><voice>1</voice></note>"
       "<note><grace/><pitch><step>A</step><octave>5</octave></pitch><voice>1</voice></note>"
       "<note><grace/><pitch><step>G</step><octave>5</octave></pitch><voice>1</voice></note>"
       "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice></note>"
       "</measure></part></score-partwise>"},
  };
  for (const Row& row : rows) {
#ifndef TONARIK_HAVE_EXPAT
    if (row.format == MelodyFormat::MusicXml) continue;
#endif
    const auto melody = ImportMelody(row.text, row.format, TakeProposed);
    ASSERT_TRUE(melody.has_value()) << row.text;
    const std::vector<std::u16string> lines = ReportLines(melody->report);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), u"装飾音 3 個を読み飛ばしました"), 1) << row.text;
    for (const std::u16string& line : lines) EXPECT_EQ(line.find(u"読み飛ばしたコマンド"), std::u16string::npos);
  }
}

TEST(ImportMelody, PlaysAtTheFilesTempoRoundedAndHeldToTheRange) {
  struct Row {
    const char* mml;
    int tempoBpm;
  };
  for (const Row& row : {Row{"t90 c", 90}, Row{"t20 c", 30}, Row{"t400 c", 300}}) {
    const auto melody = ImportMelody(row.mml, MelodyFormat::Mml, TakeProposed);
    ASSERT_TRUE(melody.has_value()) << row.mml;
    EXPECT_EQ(melody->tempoBpm, row.tempoBpm) << row.mml;
  }
  EXPECT_EQ(PlayableTempoBpm(97.5), 98);
}

}  // namespace
}  // namespace tonarik
