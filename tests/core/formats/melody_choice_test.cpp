// The track or part a person would pick: real game music kept as fixtures,
// and parts built in code for each step of the rule.
#include "midi_melody_choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "melody_choice_text.h"
#include "midi_reader.h"
#include "note_names.h"

namespace tonarik {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(TONARIK_FIXTURES_DIR "/") + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct RealFile {
  const char* file;
  int track;        // the one a person picks
  const char* why;  // and why: the step of the rule that decides
};

// Excerpts of real files. The game files each have a bass line that is one
// voice all the time, which one-voice share alone would choose; several
// have a short high line (an orchestra hit, a string fill) on top.
constexpr RealFile RealFiles[] = {
    {"midi/blupi_music000.mid", 2, "named Melody 1, not the bass Foot (C1-B2) nor the drums"},
    {"midi/blupi_music001.mid", 2, "named Melody-1, though chords make it less one voice than the Bass"},
    {"midi/blupi_music003.mid", 2, "named Melody 1, not the busier bass Foot"},
    {"midi/blupi_music006.mid", 2, "no names: its instrument Lead 1 (square) says melody, before Lead 2"},
    {"midi/openmsx_keep_on_rolling.mid", 2, "no words: the Trumpet is one voice and on top the most"},
    {"midi/openmsx_modern_motion.mid", 5,
     "the Synth Brass carries the tune; the Orch Hit (a fifth of the song) and the 60s Organ lie above it"},
    {"midi/openmsx_chuggachugga.mid", 6, "the lead through the song, not the Orchestra Hit's 8 notes"},
    {"midi/openmsx_relax_song.mid", 7,
     "the muted guitar's tune on top, not the Whistle's arpeggios that sound all through the song"},
    {"midi/openmsx_midnight_snow_run.mid", 5, "the Electric Piano's phrases on top, not the Ocarina's ostinato"},
    {"midi/pianobooster_up_and_down.mid", 3,
     "Solo-Right through the lesson, not Solo-Slowstrings, 10 high notes in a third of it"},
    {"midi/pianobooster_greensleeves.mid", 3, "the right hand of the Solo-Right and Solo-Left pair"},
    {"sakura.mid", 2, "the tune, above an accompaniment of chords and a wood block on the drum channel"},
};

TEST(MelodyChoice, RealFilesGiveTheTrackAPersonPicks) {
  for (const RealFile& real : RealFiles) {
    SCOPED_TRACE(std::string(real.file) + ": " + real.why);
    const MidiReading song = ReadMidi(Fixture(real.file));
    ASSERT_TRUE(song.has_value());
    EXPECT_EQ(DefaultMidiTrack(*song), real.track);
  }
}

MelodyPart Part(int number, std::u16string name, std::u16string instrument, std::vector<int> pitches,
                bool drums = false, int chords = 0, double start = 0) {
  MelodyPart made{number, std::move(name), std::move(instrument), drums, {}};
  double onset = start;
  for (int pitch : pitches) made.voice.notes.push_back({pitch, onset++, 1});
  made.voice.chordsReduced = chords;
  return made;
}

struct PartCase {
  const char* name;
  std::vector<MelodyPart> parts;
  int chosen;
};

class PartChoice : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartChoice, FollowsTheRule) { EXPECT_EQ(DefaultPart(GetParam().parts), GetParam().chosen); }

INSTANTIATE_TEST_SUITE_P(
    Rule, PartChoice,
    ::testing::Values(
        PartCase{"NameSaysMelody",
                 {Part(1, u"Piano", u"", {79, 81, 83, 84}), Part(2, u"Solo Violin", u"", {60, 62, 64, 65})},
                 2},
        PartCase{
            "LowerNumberFirst", {Part(1, u"Melody 2", u"", {79, 81, 83}), Part(2, u"MELODY 1", u"", {60, 62, 64})}, 2},
        PartCase{"JapaneseName", {Part(1, u"伴奏", u"", {79, 81, 83}), Part(2, u"主旋律", u"", {60, 62, 64})}, 2},
        PartCase{"NeverABassEvenNamedSo",
                 {Part(1, u"Vocal bass", u"", {36, 38, 40}), Part(2, u"Strings", u"", {60, 62, 64}, false, 2)},
                 2},
        PartCase{"NeverDrums", {Part(1, u"Lead drums", u"", {76, 77, 78}, true), Part(2, u"Guitar", u"", {60, 62})}, 2},
        PartCase{"InstrumentSaysMelody",
                 {Part(1, u"P1", u"Piano", {79, 81, 83}), Part(2, u"P2", u"Lead 1 (square)", {60, 62, 64})},
                 2},
        // Each on top while it sounds; the one that is one voice wins.
        PartCase{"OneVoiceBeforeChords",
                 {Part(1, u"A", u"", {72, 74, 76}, false, 3), Part(2, u"B", u"", {71, 73, 75}, false, 0, 3)},
                 2},
        PartCase{"OnlyBassesGiveTheirBest", {Part(1, u"Bass", u"", {30, 31}), Part(2, u"Tuba", u"", {40, 41})}, 2},
        PartCase{"NothingButDrums", {Part(1, u"Kit", u"", {36, 38}, true)}, 0},
        PartCase{"MelodyBeforeSolo",
                 {Part(1, u"Soloist", u"", {79, 81, 83, 84}), Part(2, u"Melody", u"", {60, 62, 64, 65})},
                 2},
        PartCase{"RightHandOfAPair",
                 {Part(1, u"Piano LH", u"", {67, 69, 71, 72}), Part(2, u"Piano RH", u"", {60, 64, 67, 72})},
                 2},
        // "Bright" and "Rhodes" hold no hand: the left one stays.
        PartCase{"HandsAreWholeWords",
                 {Part(1, u"Left", u"", {67, 69, 71, 72}), Part(2, u"Bright Rhodes", u"", {60, 64, 67, 72})},
                 1},
        // A high line of a few notes in a corner of the song is a fill,
        // however well it scores or is named.
        PartCase{
            "ShortHighLineNeverWins",
            {Part(1, u"Hit", u"", {96, 98}, false, 0, 4), Part(2, u"Strings", u"", {60, 67, 64, 72, 65, 70, 62, 69})},
            2},
        PartCase{"ShortLineNamedMelodyNeverWins",
                 {Part(1, u"Melody", u"", {84, 86}), Part(2, u"Guitar", u"", {60, 62, 64, 65, 67, 69, 71, 72})},
                 2},
        // Both one voice, sounding all through, each on top half the time:
        // the line by steps.
        PartCase{"StepsBeforeLeaps",
                 {Part(1, u"A", u"", {60, 67, 72, 67, 72, 67, 60, 67}),
                  Part(2, u"B", u"", {64, 65, 67, 69, 71, 69, 67, 65})},
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Parts that all hold one pitch at once, as a score of many parts in
// unison: each part is measured once, however many share the pitch.
TEST(MelodyChoice, ManyPartsOnOnePitchTakeTimeInProportion) {
  std::vector<MelodyPart> parts;
  for (int number = 1; number <= 200000; ++number) parts.push_back(Part(number, u"", u"", {60, 62}));
  EXPECT_EQ(DefaultPart(parts), 1);
}

TEST(MelodyChoice, PartToImportFallsBackToTheFirstWithNotes) {
  EXPECT_EQ(PartToImport({Part(1, u"Empty", u"", {}), Part(2, u"Kit", u"", {36}, true)}), 2);
  EXPECT_EQ(PartToImport({Part(1, u"Empty", u"", {})}), 1);
  EXPECT_EQ(PartToImport({}), 0);
}

TEST(MelodyChoiceText, SaysWhatWasReadInTheProgramsNames) {
  const MelodyChoice sax{6, u"MIDI 05", u"Tenor Sax", false, 513, 43, 84};
  EXPECT_EQ(ChoiceTakenLine(MelodyChoiceKind::Track, sax), u"トラック 6（テナー・サックス、513 音符）を読みました");
  EXPECT_EQ(ChoiceListLine(MelodyChoiceKind::Track, sax, true),
            u"* トラック 6\tMIDI 05\tテナー・サックス\t513 音符\tソ2〜ド6");
  const MelodyChoice kit{3, u"", u"", true, 12, 36, 42};
  EXPECT_EQ(ChoiceTakenLine(MelodyChoiceKind::Part, kit), u"パート 3（ドラム、12 音符）を読みました");
  const MelodyChoice tune{7, u"Sakura", u"", false, 40, 60, 72};
  EXPECT_EQ(ChoiceTakenLine(MelodyChoiceKind::Tune, tune), u"曲 X:7（Sakura、40 音符）を読みました");
  EXPECT_EQ(ChoiceListLine(MelodyChoiceKind::Tune, {2, u"", u"", false, 0, 0, 0}, false), u"  曲 X:2\t\t\t0 音符\t");
}

TEST(MelodyChoiceText, PitchNamesByRegisterWithinThePhoneAndByOctaveOutside) {
  const std::pair<int, std::u16string_view> names[] = {
      {48, u"低音域のド"}, {49, u"低音域のド#"}, {60, u"中音域のド"}, {71, u"中音域のシ"}, {83, u"高音域のシ"},
      {47, u"シ2"},        {84, u"ド6"},         {0, u"ド-1"},        {127, u"ソ9"},
  };
  for (const auto& [pitch, name] : names) EXPECT_EQ(MidiPitchName(pitch), name) << pitch;
}

}  // namespace
}  // namespace tonarik
