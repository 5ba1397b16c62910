// Tests of the ABC reader: voices, tunes, skipped parts and bounded repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "abc_reader.h"
#include "midi_melody_choice.h"
#include "midi_reader.h"

namespace tonarik {
namespace {

using Notes = std::vector<VoiceNote>;

// A tune of one body line under a header of 4/4, L:1/8, C major.
std::string Tune(const std::string& body, const std::string& header = "") {
  return "X:1\nT:Test\nM:4/4\nL:1/8\n" + header + "K:C\n" + body + "\n";
}

struct AbcCase {
  const char* name;
  std::string text;
  Notes notes;
  double tempo = 120;
};

class AbcReading : public ::testing::TestWithParam<AbcCase> {};

TEST_P(AbcReading, GivesTheFirstVoiceInBeats) {
  const AbcCase& c = GetParam();
  const TextMelodyReading reading = ReadAbc(c.text);
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->notes, c.notes);
  EXPECT_EQ(reading->tempoBpm, c.tempo);
}

INSTANTIATE_TEST_SUITE_P(
    Notation, AbcReading,
    ::testing::Values(
        AbcCase{"OctavesByCaseAndMarks",
                Tune("C c c' C, C,,"),
                {{60, 0, 0.5}, {72, 0.5, 0.5}, {84, 1, 0.5}, {48, 1.5, 0.5}, {36, 2, 0.5}}},
        AbcCase{"Lengths",
                Tune("C2 D/2 E/ F3/2 G// A3"),
                {{60, 0, 1}, {62, 1, 0.25}, {64, 1.25, 0.25}, {65, 1.5, 0.75}, {67, 2.25, 0.125}, {69, 2.375, 1.5}}},
        AbcCase{"BrokenRhythm",
                Tune("C>D E<F G>>A"),
                {{60, 0, 0.75}, {62, 0.75, 0.25}, {64, 1, 0.25}, {65, 1.25, 0.75}, {67, 2, 0.875}, {69, 2.875, 0.125}}},
        AbcCase{"AccidentalHoldsToTheBar",
                Tune("^F F f | F =F _B B | B"),
                {{66, 0, 0.5},
                 {66, 0.5, 0.5},
                 {77, 1, 0.5},
                 {65, 1.5, 0.5},
                 {65, 2, 0.5},
                 {70, 2.5, 0.5},
                 {70, 3, 0.5},
                 {71, 3.5, 0.5}}},
        AbcCase{"DoubleAccidentals", Tune("^^C __E"), {{62, 0, 0.5}, {62, 0.5, 0.5}}},
        AbcCase{"KeyAndMode",
                "X:1\nL:1/4\nK:D\nF C G\nK:Ador\nF C\nK:Bb\nB E\nK:E phrygian\nF\n",
                {{66, 0, 1}, {61, 1, 1}, {67, 2, 1}, {66, 3, 1}, {60, 4, 1}, {70, 5, 1}, {63, 6, 1}, {65, 7, 1}}},
        AbcCase{"KeyWithAddedAccidentals", "X:1\nL:1/4\nK:C ^f _b\nF B c\n", {{66, 0, 1}, {70, 1, 1}, {72, 2, 1}}},
        AbcCase{"ClefAnOctaveDown", "X:1\nL:1/4\nK:C treble-8\nc\n", {{60, 0, 1}}},
        AbcCase{"RestsAreGaps", Tune("C z D x2 E Z2 F"), {{60, 0, 0.5}, {62, 1, 0.5}, {64, 2.5, 0.5}, {65, 11, 0.5}}},
        AbcCase{"TiesJoin", Tune("C2-C D-|D E-F"), {{60, 0, 1.5}, {62, 1.5, 1}, {64, 2.5, 0.5}, {65, 3, 0.5}}},
        AbcCase{"ChordToItsTopNote", Tune("[CEG]2 [c2e2] [GB]/"), {{67, 0, 1}, {76, 1, 1}, {71, 2, 0.25}}},
        AbcCase{"Triplets",
                Tune("(3CDE F (3:2:2G2A"),
                {{60, 0, 1.0 / 3},
                 {62, 1.0 / 3, 1.0 / 3},
                 {64, 2.0 / 3, 1.0 / 3},
                 {65, 1, 0.5},
                 {67, 1.5, 2.0 / 3},
                 {69, 1.5 + 2.0 / 3, 1.0 / 3}}},
        AbcCase{"RepeatPlayedTwice",
                Tune("C |: D E :| F"),
                {{60, 0, 0.5}, {62, 0.5, 0.5}, {64, 1, 0.5}, {62, 1.5, 0.5}, {64, 2, 0.5}, {65, 2.5, 0.5}}},
        AbcCase{"RepeatFromTheStart",
                Tune("C D :| E"),
                {{60, 0, 0.5}, {62, 0.5, 0.5}, {60, 1, 0.5}, {62, 1.5, 0.5}, {64, 2, 0.5}}},
        AbcCase{"FirstAndSecondEndings",
                Tune("|: C |1 D :|2 E |] F"),
                {{60, 0, 0.5}, {62, 0.5, 0.5}, {60, 1, 0.5}, {64, 1.5, 0.5}, {65, 2, 0.5}}},
        AbcCase{"EndingsInBrackets",
                Tune("|: C [1 D :| [2 E || F"),
                {{60, 0, 0.5}, {62, 0.5, 0.5}, {60, 1, 0.5}, {64, 1.5, 0.5}, {65, 2, 0.5}}},
        AbcCase{"DoubleColonClosesAndOpens",
                Tune("|: C :: D :|"),
                {{60, 0, 0.5}, {60, 0.5, 0.5}, {62, 1, 0.5}, {62, 1.5, 0.5}}},
        AbcCase{
            "GraceDecorationsAndChordSymbolsTakeNoTime",
            Tune("{ag}C !trill!D \"Am\"E ~F .G TA uB"),
            {{60, 0, 0.5}, {62, 0.5, 0.5}, {64, 1, 0.5}, {65, 1.5, 0.5}, {67, 2, 0.5}, {69, 2.5, 0.5}, {71, 3, 0.5}}},
        AbcCase{"InlineFields", Tune("C [L:1/4] D [K:G] F"), {{60, 0, 0.5}, {62, 0.5, 1}, {66, 1.5, 1}}},
        AbcCase{"LyricsAndCommentsIgnored",
                Tune("C D % a comment E\nw: la la\nE"),
                {{60, 0, 0.5}, {62, 0.5, 0.5}, {64, 1, 0.5}}},
        AbcCase{"ShortMeterUnitIsSixteenth", "X:1\nM:2/4\nK:C\nC\n", {{60, 0, 0.25}}},
        AbcCase{"Tempo", Tune("C", "Q:3/8=60\n"), {{60, 0, 0.5}}, 90},
        AbcCase{"TempoWithText", Tune("C", "Q:\"Allegro\" 1/4=132\n"), {{60, 0, 0.5}}, 132},
        AbcCase{
            "FirstVoiceOnly", "X:1\nL:1/4\nK:C\nV:1\nC D\nV:2\nE F G\nV:1\nA\n", {{60, 0, 1}, {62, 1, 1}, {69, 2, 1}}},
        AbcCase{"InlineVoices",
                "X:1\nL:1/4\nK:C\n[V:1] C D|\n[V:2] E F|\n[V:1] G|\n",
                {{60, 0, 1}, {62, 1, 1}, {67, 2, 1}}},
        AbcCase{"TuneWithoutReferenceNumber", "L:1/4\nK:G\nF\n", {{66, 0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AbcReader, ListsTunesAndReadsTheOneNamed) {
  const std::string book = "X:3\nT:First\nK:C\nC\n\nfree text\n\nX:7\nT:Second\n%c\nK:C\nD\n";
  EXPECT_EQ(ListAbcTunes(book), (std::vector<AbcTune>{{3, u"First", 1}, {7, u"Second", 8}}));
  const TextMelodyReading first = ReadAbc(book);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->notes, (Notes{{60, 0, 0.5}}));
  const TextMelodyReading second = ReadAbc(book, 7);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->notes, (Notes{{62, 0, 0.5}}));
  const TextMelodyReading missing = ReadAbc(book, 5);
  EXPECT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, u"X:5 の曲はありません");
}

TEST(AbcReader, CountsWhatItSkips) {
  const TextMelodyReading reading = ReadAbc(Tune("{g}C {ag}D [CE] ? ? E", "Q:1/4=100\n") + "Q:1/4=90\n");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->chordsReduced, 1);
  // The grace notes are told by their own line, not among the skipped.
  EXPECT_EQ(reading->skippedCommands, 2);
  EXPECT_EQ(reading->tempoBpm, 100);
  EXPECT_EQ(reading->warnings,
            (std::vector<std::u16string>{u"8行1列: 途中のテンポの変更は使わず、最初のテンポにしました",
                                         u"装飾音 3 個を読み飛ばしました",
                                         u"7行17列: 「?」を読み飛ばしました（全部で 2 回）"}));
}

TEST(AbcReader, EmptyTextHasNoTune) {
  const TextMelodyReading reading = ReadAbc("");
  EXPECT_FALSE(reading.has_value());
  EXPECT_EQ(reading.error(), (TextReadError{1, 1, u"ABC の曲がありません"}));
}

TEST(AbcReader, RepeatsOverAndOverStayBounded) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "|: C D E F :|";
  const TextMelodyReading reading = ReadAbc(Tune(body));
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->notes.size(), 160000u);
}

#ifndef _WIN32

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The tunes of abcmidi's and abcm2ps's examples whose first voice abc2midi
// plays as written: tunes with ornaments it plays out (~, T), %%MIDI ratio,
// part orders (P:) or microtones are left out, since we read those
// differently on purpose.
struct ExampleTune {
  const char* file;
  int referenceNumber;
};

constexpr ExampleTune ExampleTunes[] = {
    {"/usr/share/doc/abcmidi/examples/araber.abc", 47},
    {"/usr/share/doc/abcmidi/examples/boys.abc", 3},
    {"/usr/share/doc/abcmidi/examples/demo.abc", 1},
    {"/usr/share/doc/abcmidi/examples/demo.abc", 3},
    {"/usr/share/doc/abcmidi/examples/demo.abc", 4},
    {"/usr/share/doc/abcmidi/examples/demo.abc", 7},
    {"/usr/share/doc/abcmidi/examples/demo.abc", 8},
    {"/usr/share/doc/abcmidi/examples/detune.abc", 1},
    {"/usr/share/doc/abcm2ps/examples/accordion.abc", 51},
    {"/usr/share/doc/abcm2ps/examples/chinese.abc", 1},
    {"/usr/share/doc/abcm2ps/examples/newfeatures.abc", 2},
    {"/usr/share/doc/abcm2ps/examples/newfeatures.abc", 3},
    {"/usr/share/doc/abcm2ps/examples/newfeatures.abc", 5},
    {"/usr/share/doc/abcm2ps/examples/sample.abc", 3},
    {"/usr/share/doc/abcm2ps/examples/sample.abc", 8},
    {"/usr/share/doc/abcm2ps/examples/sample.abc", 11},
    {"/usr/share/doc/abcm2ps/examples/sample2.abc", 3},
    {"/usr/share/doc/abcm2ps/examples/sample5.abc", 1},
    {"/usr/share/doc/abcm2ps/examples/voices.abc", 5},
    {TONARIK_FIXTURES_DIR "/sakura.abc", 1},
    {TONARIK_FIXTURES_DIR "/abc_parts.abc", 1},
    {TONARIK_FIXTURES_DIR "/abc_parts.abc", 2},
    {TONARIK_FIXTURES_DIR "/abc_parts.abc", 3},
    {TONARIK_FIXTURES_DIR "/abc_parts.abc", 4},
};

TEST(AbcReader, FirstVoiceMatchesAbc2midi) {
  if (std::system("abc2midi -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "abc2midi is not installed (Debian abcmidi)";
  const std::filesystem::path midi =
      std::filesystem::temp_directory_path() / ("abc_reader_test_" + std::to_string(::getpid()) + ".mid");
  int compared = 0;
  for (const ExampleTune& example : ExampleTunes) {
    SCOPED_TRACE(std::string(example.file) + " X:" + std::to_string(example.referenceNumber));
    if (!std::filesystem::exists(example.file)) continue;  // a system without the package's documentation
    std::filesystem::remove(midi);
    const std::string command = "abc2midi '" + std::string(example.file) + "' " +
                                std::to_string(example.referenceNumber) + " -o '" + midi.string() +
                                "' -silent -NGUI -NGRA >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const MidiReading played = ReadMidi(FileText(midi));
    ASSERT_TRUE(played.has_value());
    int track = 0;
    for (const MidiTrack& candidate : played->tracks)
      if (!candidate.notes.empty() && !candidate.drums && track == 0) track = candidate.number;
    const Notes theirs = MidiTrackVoice(*played, track).notes;
    const TextMelodyReading ours = ReadAbc(FileText(example.file), example.referenceNumber);
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->notes.size(), theirs.size());
    // abc2midi starts each note a tick late and ends it a tick early.
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      SCOPED_TRACE("note " + std::to_string(i));
      EXPECT_EQ(ours->notes[i].midiPitch, theirs[i].midiPitch);
      EXPECT_NEAR(ours->notes[i].onsetBeats, theirs[i].onsetBeats, 0.01);
      EXPECT_NEAR(ours->notes[i].durationBeats, theirs[i].durationBeats, 0.01);
    }
    ++compared;
  }
  std::filesystem::remove(midi);
  if (compared == 0) GTEST_SKIP() << "the examples of abcmidi and abcm2ps are not installed";
}

#endif

}  // namespace
}  // namespace tonarik
