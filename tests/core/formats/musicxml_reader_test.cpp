// Tests of the MusicXML reader: voices, parts, compressed scores and refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "musicxml_reader.h"

namespace tonarik {
namespace {

#ifndef TONARIK_HAVE_EXPAT

TEST(MusicXmlReader, BuildWithoutAnXmlLibrarySaysSo) {
  const auto parts = ReadMusicXml("<score-partwise/>");
  ASSERT_FALSE(parts);
  EXPECT_EQ(parts.error(), u"この版は MusicXML を読めません（XML ライブラリなしで作られています）");
}

#else

using Notes = std::vector<VoiceNote>;

// A partwise score around the given part list and parts.
std::string Score(const std::string& partList, const std::string& parts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
         "<score-partwise version=\"4.0\"><part-list>" +
         partList + "</part-list>" + parts + "</score-partwise>";
}

// One part P1 of the given measures' contents, two divisions to the quarter.
std::string OnePart(const std::vector<std::string>& measures) {
  std::string part = "<part id=\"P1\">";
  for (std::size_t m = 0; m < measures.size(); ++m) {
    part += "<measure number=\"" + std::to_string(m + 1) + "\">";
    if (m == 0) part += "<attributes><divisions>2</divisions></attributes>";
    part += measures[m] + "</measure>";
  }
  return Score("<score-part id=\"P1\"><part-name>Flute</part-name></score-part>", part + "</part>");
}

std::string Note(const std::string& step, int octave, int duration, const std::string& extra = "",
                 const std::string& alter = "") {
  return "<note>" + extra.substr(0, extra.find('|')) + "<pitch><step>" + step + "</step>" +
         (alter.empty() ? "" : "<alter>" + alter + "</alter>") + "<octave>" + std::to_string(octave) +
         "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" +
         (extra.find('|') == std::string::npos ? "" : extra.substr(extra.find('|') + 1)) + "</note>";
}

std::string Rest(int duration, const std::string& extra = "") {
  return "<note><rest" + extra + "/><duration>" + std::to_string(duration) + "</duration></note>";
}

struct MusicXmlCase {
  const char* name;
  std::string text;
  Notes notes;
  double tempo = 120;
  int chordsReduced = 0;
};

class MusicXmlReading : public ::testing::TestWithParam<MusicXmlCase> {};

TEST_P(MusicXmlReading, GivesTheFirstVoiceOfThePart) {
  const MusicXmlCase& c = GetParam();
  const auto parts = ReadMusicXml(c.text);
  ASSERT_TRUE(parts) << std::string(parts.error().begin(), parts.error().end()).size();
  ASSERT_EQ(parts->size(), 1u);
  const MelodyVoice& voice = parts->front().voice;
  EXPECT_EQ(voice.notes, c.notes);
  EXPECT_EQ(voice.tempoBpm, c.tempo);
  EXPECT_EQ(voice.chordsReduced, c.chordsReduced);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, MusicXmlReading,
    ::testing::Values(
        MusicXmlCase{"PitchesAndLengths",
                     OnePart({Note("C", 4, 2) + Note("D", 4, 1) + Note("B", 5, 3) + Note("A", 3, 8)}),
                     {{60, 0, 1}, {62, 1, 0.5}, {83, 1.5, 1.5}, {57, 3, 4}}},
        MusicXmlCase{"Alterations",
                     OnePart({Note("F", 4, 2, "", "1") + Note("B", 4, 2, "", "-1") + Note("C", 5, 2, "", "-2")}),
                     {{66, 0, 1}, {70, 1, 1}, {70, 2, 1}}},
        MusicXmlCase{
            "RestsAndWholeMeasureRests",
            OnePart({Note("C", 4, 2) + Rest(2) + Note("D", 4, 4), Rest(8, " measure=\"yes\""), Note("E", 4, 8)}),
            {{60, 0, 1}, {62, 2, 2}, {64, 8, 4}}},
        MusicXmlCase{
            "ChordToItsTopNote",
            OnePart({Note("C", 4, 4) + Note("G", 4, 4, "<chord/>") + Note("E", 4, 4, "<chord/>") + Note("D", 4, 4)}),
            {{67, 0, 2}, {62, 2, 2}},
            120,
            1},
        MusicXmlCase{"TiesJoined",
                     OnePart({Note("C", 4, 4) + Note("G", 4, 4, "<tie type=\"start\"/>"),
                              Note("G", 4, 2, "<tie type=\"stop\"/><tie type=\"start\"/>") +
                                  Note("G", 4, 2, "|<notations><tied type=\"stop\"/></notations>") + Note("G", 4, 4)}),
                     {{60, 0, 2}, {67, 2, 4}, {67, 6, 2}}},
        MusicXmlCase{"OtherVoicesLeftOutWithBackup",
                     OnePart({Note("E", 5, 4, "", "") + Note("C", 5, 4) + "<backup><duration>8</duration></backup>" +
                                  Note("C", 3, 8, "|<voice>2</voice>"),
                              Note("D", 5, 8)}),
                     {{76, 0, 2}, {72, 2, 2}, {74, 4, 4}}},
        MusicXmlCase{"ForwardIsTime",
                     OnePart({Note("C", 4, 2) + "<forward><duration>2</duration></forward>" + Note("D", 4, 2)}),
                     {{60, 0, 1}, {62, 2, 1}}},
        MusicXmlCase{
            "ShorterSecondVoiceKeepsTheMeasure",
            OnePart({Note("C", 4, 8) + "<backup><duration>8</duration></backup>" + Note("C", 3, 2, "|<voice>2</voice>"),
                     Note("D", 4, 2)}),
            {{60, 0, 4}, {62, 4, 1}}},
        MusicXmlCase{"TransposingInstrumentSounds",
                     OnePart({"<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic>"
                              "<octave-change>-1</octave-change></transpose></attributes>" +
                              Note("D", 5, 2)}),
                     {{60, 0, 1}}},
        MusicXmlCase{"GraceNotesTakeNoTime",
                     OnePart({Note("C", 4, 2) + "<note><grace/><pitch><step>B</step><octave>4</octave></pitch></note>" +
                              Note("D", 4, 2)}),
                     {{60, 0, 1}, {62, 1, 1}}},
        MusicXmlCase{"TupletsInDivisions",
                     OnePart({"<attributes><divisions>3</divisions></attributes>" +
                              Note("C", 4, 1,
                                   "|<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></"
                                   "time-modification>") +
                              Note("D", 4, 1) + Note("E", 4, 1) + Note("F", 4, 3)}),
                     {{60, 0, 1.0 / 3}, {62, 1.0 / 3, 1.0 / 3}, {64, 2.0 / 3, 1.0 / 3}, {65, 1, 1}}},
        MusicXmlCase{"TempoFromSound",
                     OnePart({"<direction><sound tempo=\"84\"/></direction>" + Note("C", 4, 2),
                              "<sound tempo=\"60\"/>" + Note("C", 4, 2)}),
                     {{60, 0, 1}, {60, 1, 1}},
                     84},
        MusicXmlCase{"TempoFromDottedMetronome",
                     OnePart({"<direction><direction-type><metronome><beat-unit>quarter</beat-unit><beat-unit-dot/>"
                              "<per-minute>60</per-minute></metronome></direction-type></direction>" +
                              Note("C", 4, 2)}),
                     {{60, 0, 1}},
                     90},
        MusicXmlCase{"EmptyPart", OnePart({}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A road sign outside any measure (a misspelt <measure>) marks nothing and
// stops nothing.
TEST(MusicXmlReader, SoundOutsideAMeasureMarksNothing) {
  const std::string text = Score("<score-part id=\"P1\"><part-name>Flute</part-name></score-part>",
                                 "<part id=\"P1\"><meausre><sound segno=\"s\" dacapo=\"yes\"/></meausre>"
                                 "<measure><attributes><divisions>1</divisions></attributes>" +
                                     Note("C", 4, 1) + "</measure></part>");
  const auto parts = ReadMusicXml(text);
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 1u);
}

TEST(MusicXmlReader, ListsPartsWithNamesInstrumentsAndDrums) {
  const std::string text = Score(
      "<score-part id=\"P1\"><part-name>Melody 1</part-name><score-instrument id=\"P1-I1\"><instrument-name>Flute"
      "</instrument-name></score-instrument></score-part>"
      "<score-part id=\"P2\"><part-name>Bass</part-name><midi-instrument id=\"P2-I1\"><midi-program>34</midi-program>"
      "</midi-instrument></score-part>"
      "<score-part id=\"P3\"><part-name>ドラム</part-name><midi-instrument id=\"P3-I1\"><midi-channel>10</midi-channel>"
      "</midi-instrument></score-part>",
      "<part id=\"P1\"><measure><attributes><divisions>1</divisions></attributes>" + Note("C", 5, 1) +
          "<note><grace/><pitch><step>B</step><octave>4</octave></pitch></note></measure></part>"
          "<part id=\"P2\"><measure><attributes><divisions>1</divisions></attributes>" +
          Note("C", 2, 1) + Note("E", 5, 1, "|<voice>2</voice>") +
          "</measure></part>"
          "<part id=\"P3\"><measure><note><unpitched><display-step>C</display-step><display-octave>5</display-octave>"
          "</unpitched><duration>1</duration></note></measure></part>");
  const auto parts = ReadMusicXml(text);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0].number, 1);
  EXPECT_EQ((*parts)[0].name, u"Melody 1");
  EXPECT_EQ((*parts)[0].instrument, u"Flute");
  EXPECT_FALSE((*parts)[0].drums);
  EXPECT_EQ((*parts)[0].voice.notes, (Notes{{72, 0, 1}}));
  EXPECT_EQ((*parts)[0].voice.warnings, std::vector<std::u16string>{u"装飾音 1 個を読み飛ばしました"});
  EXPECT_EQ((*parts)[1].name, u"Bass");
  EXPECT_EQ((*parts)[1].instrument, u"Electric Bass (finger)");
  EXPECT_EQ((*parts)[1].voice.notes, (Notes{{36, 0, 1}}));
  EXPECT_EQ((*parts)[1].voice.warnings,
            std::vector<std::u16string>{u"第 1 声部のほかの声部の音符 1 個は読みませんでした"});
  EXPECT_EQ((*parts)[2].name, u"ドラム");
  EXPECT_TRUE((*parts)[2].drums);
  EXPECT_TRUE((*parts)[2].voice.notes.empty());
}

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(TONARIK_FIXTURES_DIR "/musicxml/") + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(MusicXmlReader, CompressedScoreReadsAsItsXml) {
#ifndef TONARIK_HAVE_MINIZIP
  GTEST_SKIP() << "this build has no zip library";
#endif
  const std::string zipped = Fixture("two_parts.mxl");
  ASSERT_TRUE(IsZipArchive(zipped));
  const auto fromZip = ReadMusicXml(zipped);
  const auto fromText = ReadMusicXml(Fixture("two_parts.musicxml"));
  ASSERT_TRUE(fromZip);
  ASSERT_TRUE(fromText);
  EXPECT_EQ(*fromZip, *fromText);
  EXPECT_EQ(fromZip->size(), 2u);
}

struct RefusalCase {
  const char* name;
  std::string bytes;
  std::u16string error;
};

class MusicXmlRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MusicXmlRefusals, SayWhyAndWhere) {
#ifndef TONARIK_HAVE_MINIZIP
  if (IsZipArchive(GetParam().bytes)) GTEST_SKIP() << "this build has no zip library";
#endif
  const auto parts = ReadMusicXml(GetParam().bytes);
  ASSERT_FALSE(parts);
  EXPECT_EQ(parts.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, MusicXmlRefusals,
    ::testing::Values(
        RefusalCase{"NotXml", "<score-partwise><part>", u"1行23列: XML として読めません（no element found）"},
        RefusalCase{"Timewise", "<score-timewise/>",
                    u"1行1列: timewise の MusicXML は読めません（partwise だけを読みます）"},
        RefusalCase{"OtherXml", "<html/>", u"1行1列: MusicXML の楽譜ではありません（score-partwise がありません）"},
        RefusalCase{"EntityExpansion",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n <!ENTITY lol2 "
                    "\"&lol;&lol;&lol;\">\n]>\n"
                    "<score-partwise>&lol2;</score-partwise>",
                    u"3行15列: 実体（ENTITY）を宣言した XML は読みません"},
        RefusalCase{
            "ExternalEntity",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
            "<score-partwise><part-list><score-part id=\"P1\"><part-name>&x;</part-name></score-part></part-list>"
            "</score-partwise>",
            u"2行52列: 実体（ENTITY）を宣言した XML は読みません"},
        RefusalCase{"DeepNesting",
                    [] {
                      std::string deep = "<score-partwise>";
                      for (int i = 0; i < 300; ++i) deep += "<a>";
                      return deep;
                    }(),
                    u"1行782列: 要素の入れ子が深すぎます"},
        RefusalCase{"TooLarge", std::string(LargestScoreBytes + 1, ' '), u"ファイルが大きすぎます（16 MiB まで）"},
        RefusalCase{"BrokenZip", std::string("PK\x03\x04", 4) + "broken",
                    u"MusicXML の圧縮ファイル（.mxl）として開けません"},
        RefusalCase{"ZipWithoutScore", Fixture("no_score.mxl"), u"圧縮ファイルの中に MusicXML の楽譜がありません"},
        RefusalCase{"ZipBomb", Fixture("bomb.mxl"), u"score.xml: ファイルが大きすぎます（16 MiB まで）"},
        RefusalCase{"ContainerPastItsOwnLimit", Fixture("big_container.mxl"),
                    u"META-INF/container.xml: ファイルが大きすぎます（1 MiB まで）"}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace tonarik
