// Tests of MusicXML scores played as written: repeats, endings and jumps
// against what a score editor plays of the same score, and the bounds that
// keep a hostile score's reading linear.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "musicxml_reader.h"
#include "musicxml_score.h"
#include "score_repeats.h"

namespace tonarik {
namespace {

#ifdef TONARIK_HAVE_EXPAT

std::string FixtureText(const std::string& path) {
  std::ifstream file(std::string(TONARIK_FIXTURES_DIR "/") + path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A played note as the reference lists it: its pitch and onset.
struct PlayedNote {
  int pitch = 0;
  double onset = 0;

  bool operator==(const PlayedNote&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlayedNote& note) { return out << note.pitch << "@" << note.onset; }

// The notes of one track of a .notes file ("TRACK PITCH ONSET" lines).
std::vector<PlayedNote> ReferenceNotes(const std::string& path, int track) {
  std::istringstream lines(FixtureText(path));
  std::vector<PlayedNote> notes;
  int number = 0;
  PlayedNote note;
  while (lines >> number >> note.pitch >> note.onset)
    if (number == track) notes.push_back(note);
  return notes;
}

std::vector<PlayedNote> NotesOf(const MelodyVoice& voice) {
  std::vector<PlayedNote> notes;
  for (const VoiceNote& note : voice.notes) notes.push_back({note.midiPitch, note.onsetBeats});
  return notes;
}

class PlayedAsTheScoreEditorPlaysIt : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayedAsTheScoreEditorPlaysIt, SameNotesInTheSameOrder) {
  const std::string name = std::string("repeats/") + GetParam();
  const auto parts = ReadMusicXml(FixtureText(name + ".musicxml"));
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 1u);
  const MelodyVoice& voice = parts->front().voice;
  EXPECT_EQ(NotesOf(voice), ReferenceNotes(name + ".notes", 1));
  ASSERT_FALSE(voice.warnings.empty());
  EXPECT_EQ(voice.warnings.front(), u"繰り返しを展開しました");
  EXPECT_EQ(voice.endBeats, voice.notes.back().onsetBeats + 4);
}

INSTANTIATE_TEST_SUITE_P(HandMadeScores, PlayedAsTheScoreEditorPlaysIt,
                         ::testing::Values("repeat", "repeat_from_start", "two_repeats", "repeat_three_times",
                                           "endings", "endings_of_two_measures", "endings_one_two_three", "da_capo",
                                           "da_capo_al_fine", "dal_segno_al_fine", "dal_segno_al_coda",
                                           "da_capo_after_repeat", "da_capo_with_endings", "words_only"));

// The demo score with D.S. al Coda that the score editor ships, as it saves
// it and as it plays it. The trumpet (the first part) holds a hidden second
// voice that the reader leaves out, so the three parts of one voice are
// compared.
TEST(MusicXmlRepeats, ScoreEditorsDemoImportsAsItPlays) {
#ifndef TONARIK_HAVE_MINIZIP
  GTEST_SKIP() << "this build has no zip library";
#endif
  const auto parts = ReadMusicXml(FixtureText("musicxml/brassed_up.mxl"));
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 4u);
  for (int track = 2; track <= 4; ++track) {
    const auto reference = ReferenceNotes("musicxml/brassed_up.notes", track);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(NotesOf((*parts)[track - 1].voice), reference) << "part " << track;
  }
}

TEST(MusicXmlRepeats, ScoreWithoutRepeatsSaysNothingOfThem) {
  const auto parts = ReadMusicXml(FixtureText("musicxml/two_parts.musicxml"));
  ASSERT_TRUE(parts);
  for (const MelodyPart& part : *parts)
    for (const std::u16string& warning : part.voice.warnings) EXPECT_NE(warning, u"繰り返しを展開しました");
}

// Road signs a score may hold that lead nowhere or forever.
struct OrderCase {
  const char* name;
  std::vector<MeasureMarks> marks;
  std::vector<std::size_t> order;
};

MeasureMarks Marks(void (*set)(MeasureMarks&)) {
  MeasureMarks marks;
  set(marks);
  return marks;
}

class OddRoadSigns : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OddRoadSigns, PlayEveryMeasureAtMostAsOftenAsTheyAsk) {
  EXPECT_EQ(PlayedMeasures(GetParam().marks, 12), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, OddRoadSigns,
    ::testing::Values(
        OrderCase{"RepeatedAThousandTimesStopsAtTheBound",
                  {Marks([](MeasureMarks& m) { m.repeatEnd = 1000; })},
                  std::vector<std::size_t>(12, 0)},
        OrderCase{
            "EndingWithoutItsEndIsOneMeasure",
            {{}, Marks([](MeasureMarks& m) { m.ending = {1}; }), Marks([](MeasureMarks& m) { m.repeatEnd = 2; }), {}},
            {0, 1, 2, 0, 2, 3}},
        OrderCase{
            "ToCodaWithoutCodaGoesOn",
            {Marks([](MeasureMarks& m) { m.toCoda = true; }), Marks([](MeasureMarks& m) { m.daCapo = true; }), {}},
            {0, 1, 0, 1, 2}},
        OrderCase{
            "SecondJumpIsNotTaken",
            {{}, Marks([](MeasureMarks& m) { m.daCapo = true; }), Marks([](MeasureMarks& m) { m.dalSegno = true; })},
            {0, 1, 0, 1, 2}},
        OrderCase{"FineBeforeAnyJumpIsPlayedThrough", {Marks([](MeasureMarks& m) { m.fine = true; }), {}}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Scores built to be slow: many parts each found by its id.
TEST(MusicXmlRepeats, ManyPartsReadInLinearTimeUpToTheBound) {
  constexpr int Parts = 300'000;
  std::string list;
  std::string body;
  for (int p = 0; p < Parts; ++p) {
    const std::string id = "P" + std::to_string(p);
    list += "<score-part id=\"" + id + "\"/>";
    body += "<part id=\"" + id + "\"/>";
  }
  const auto parts = ReadMusicXml("<score-partwise><part-list>" + list + "</part-list>" + body + "</score-partwise>");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), LargestScorePartCount);
  EXPECT_EQ(parts->back().voice.warnings,
            std::vector<std::u16string>{u"パートが多すぎるので、はじめの 1000 パートだけを読みました"});
}

#endif

}  // namespace
}  // namespace tonarik
