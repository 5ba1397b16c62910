// Tests of the score writers: exact texts, files and read-back round trips.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "abc_writer.h"
#include "code_reader.h"
#include "imelody_writer.h"
#include "melody_fitting.h"
#include "midi_melody_choice.h"
#include "midi_reader.h"
#include "midi_test_files.h"
#include "midi_writer.h"
#include "mml_reader.h"
#include "mml_writer.h"
#include "musicxml_writer.h"
#include "note_tables.h"
#include "rtttl_reader.h"
#include "rtttl_writer.h"

#if __has_include(<minizip/unzip.h>)
#include <minizip/unzip.h>
#define TONARIK_TEST_UNZIP
#endif

namespace tonarik {
namespace {

// The entries of a code text, which says a melody shortest.
std::vector<CodeNote> Entries(std::u16string_view code) {
  const CodeReading reading = ReadCode(code);
  EXPECT_TRUE(reading.problems.empty());
  std::vector<CodeNote> notes;
  for (const CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  return notes;
}

ScoreSettings Settings(int tempo, std::u16string title = u"", Waveform timbre = Waveform::Square) {
  return {tempo, std::move(title), timbre};
}

// ド 4分, レ# 高音域 8分, 休 4分, ミ 低音域 付点2分 (across the bar line), ソ 全 (across the next).
constexpr std::u16string_view Crossing = u"1　2×6*×2　0　3×2*×5　5*×4";

using Report = std::vector<std::u16string>;

TEST(ScoreWriters, TextFormatsWriteExactly) {
  using Writer = ScoreFile (*)(std::span<const CodeNote>, const ScoreSettings&);
  struct Case {
    const char* what;
    Writer write;
    std::u16string_view code;
    ScoreSettings settings;
    std::string bytes;
    Report report;
  };
  const Case cases[] = {
      {"MML: defaults left out, a shorter default length where it pays",
       WriteMml,
       u"1*×2　2*×2　3*×2　4*×2　5*×2　1",
       Settings(120),
       "l8cdefgc4\n",
       {}},
      {"MML: tempo, octave steps and jumps, sharps, dots",
       WriteMml,
       Crossing,
       Settings(100),
       "t100c>d+8ro3e2.>g1\n",
       {}},
      {"RTTTL: the shortest defaults; up an octave for a note below C4",
       WriteRtttl,
       Crossing,
       Settings(100, u"Sakura"),
       "Sakura:d=4,o=5,b=100:c,8d#6,p,2e4.,1g",
       {u"RTTTL の音域（オクターブ 4〜7）に入れるため、曲全体を 1 オクターブ上げました"}},
      {"RTTTL: no move in range; a title it cannot hold",
       WriteRtttl,
       u"5*×2→5×2*×2　0*×2",
       Settings(180, u"さくら: spring song"),
       "spring son:d=8,o=4,b=180:g,g#,p",
       {u"名前は RTTTL で使える英数字 10 文字までなので「spring son」にしました"}},
      {"iMelody: octave prefixes as the format defines them",
       WriteImelody,
       Crossing,
       Settings(100, u"Sakura"),
       "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\nNAME:Sakura\r\nBEAT:100\r\n"
       "MELODY:*3c2*4#d3r2*2e1.*3g0\r\nEND:IMELODY\r\n",
       {}},
      {"iMelody: a long melody folded at 75 bytes between notes",
       WriteImelody,
       u"1　2　3　4　5　6　7　1　2　3　4　5　6　7　1　2　3　4　5　6　7　1　2　3　4　5　6　7",
       Settings(120),
       "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\nBEAT:120\r\n"
       "MELODY:*3c2*3d2*3e2*3f2*3g2*3a2*3b2*3c2*3d2*3e2*3f2*3g2*3a2*3b2*3c2*3d2*3e2\r\n"
       " *3f2*3g2*3a2*3b2*3c2*3d2*3e2*3f2*3g2*3a2*3b2\r\nEND:IMELODY\r\n",
       {u"75 バイトを超える行を iMelody の決まりどおり折り返しました"}},
      {"ABC: octave marks, sharps, ties across bar lines",
       WriteAbc,
       Crossing,
       Settings(100, u"さくら"),
       "X:1\nT:さくら\nM:4/4\nL:1/16\nQ:1/4=100\nK:C\nC4 ^d2z4E,6- | E,6G8-G2- | G6 |]\n",
       {u"小節線をまたぐ音符を分けてタイでつなぎました: 2"}},
      {"ABC: a sharp holds to the bar's end, so a later natural says so",
       WriteAbc,
       u"1×2*×2→1*×2→1×5*×2→1×2*×2",
       Settings(120),
       "X:1\nT:\nM:4/4\nL:1/16\nQ:1/4=120\nK:C\n^C2=C2 =c2^C2 |]\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScoreFile file = c.write(Entries(c.code), c.settings);
    EXPECT_EQ(file.bytes, c.bytes);
    EXPECT_EQ(file.report, c.report);
  }
}

TEST(ScoreWriters, MidiFileHoldsTitleTempoProgramAndWrittenLengths) {
  using namespace midifile;
  const std::string fourFour = Bytes({0xFF, 0x58, 4, 4, 2, 24, 8});
  Track track;
  track.name("Sakura").raw(VariableLength(0) + fourFour).tempo(0, 600000).program(0, 0, 82);
  // ド 4分, レ# 高音域 8分, 休 4分 (a pause), ミ 低音域 付点2分, ソ 全, then 休 8分 before the end.
  track.melody(0, {{60, 480}, {75, 240}, {0, 480}, {52, 1440}, {67, 1920}}).end(240);
  const ScoreFile file =
      WriteMidi(Entries(std::u16string(Crossing) + u"　0*×2"), Settings(100, u"Sakura", Waveform::Triangle));
  EXPECT_EQ(file.bytes, Song(0, 480, {track}));
  EXPECT_TRUE(file.report.empty());
}

TEST(ScoreWriters, MusicXmlSplitsAtBarLinesWithTiesAndShowsEachSignOnce) {
  const ScoreFile file =
      WriteMusicXml(Entries(std::u16string(Crossing) + u"→1×2*×2→1×2*×2→1*×2"), Settings(100, u"A & B"));
  const std::string& xml = file.bytes;
  EXPECT_NE(xml.find("<work-title>A &amp; B</work-title>"), std::string::npos);
  EXPECT_NE(xml.find("<divisions>4</divisions>"), std::string::npos);
  EXPECT_NE(xml.find("<per-minute>100</per-minute>"), std::string::npos);
  EXPECT_NE(xml.find("<sound tempo=\"100\"/>"), std::string::npos);
  // The 付点2分 at the 10th 16th: six 16ths in bar 1, six in bar 2, tied.
  EXPECT_NE(xml.find("<step>E</step>\n          <octave>3</octave>\n        </pitch>\n        <duration>6</duration>\n"
                     "        <tie type=\"start\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<measure number=\"3\">"), std::string::npos);
  EXPECT_EQ(xml.find("<measure number=\"4\">"), std::string::npos);
  // C#4 C#4 C4 in bar 3 after the tied G: a sharp, nothing, a natural.
  const std::size_t bar3 = xml.find("<measure number=\"3\">");
  std::vector<std::string> signs;
  for (std::size_t at = xml.find("<note>", bar3); at != std::string::npos; at = xml.find("<note>", at + 1)) {
    const std::size_t end = xml.find("</note>", at);
    const std::size_t sign = xml.find("<accidental>", at);
    signs.push_back(sign < end ? xml.substr(sign + 12, xml.find('<', sign + 12) - sign - 12) : "");
  }
  EXPECT_EQ(signs, (std::vector<std::string>{"", "sharp", "", "natural"}));
  EXPECT_EQ(file.report, Report{u"小節線をまたぐ音符を分けてタイでつなぎました: 2"});
}

#ifdef TONARIK_TEST_UNZIP
// What the entry `name` of the zip file at `path` holds, read by minizip's
// reader; nothing when there is no such entry.
std::optional<std::string> ZipEntry(const std::filesystem::path& path, const char* name) {
  unzFile zip = unzOpen64(path.string().c_str());
  if (!zip) return std::nullopt;
  std::optional<std::string> content;
  if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    std::string data;
    char buffer[4096];
    for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
      data.append(buffer, static_cast<std::size_t>(got));
    if (unzCloseCurrentFile(zip) == UNZ_OK) content = data;  // UNZ_CRCERROR otherwise
  }
  unzClose(zip);
  return content;
}
#endif

TEST(ScoreWriters, CompressedMusicXmlHoldsTheScoreItsContainerNames) {
  const std::vector<CodeNote> melody = Entries(Crossing);
  const Expected<ScoreFile, std::string> compressed = WriteCompressedMusicXml(melody, Settings(100, u"Sakura"));
  if (!CanWriteCompressedMusicXml()) {
    EXPECT_FALSE(compressed.has_value());
    GTEST_SKIP() << "this build has no zip library";
  }
  ASSERT_TRUE(compressed.has_value()) << compressed.error();
  const ScoreFile score = WriteMusicXml(melody, Settings(100, u"Sakura"));
  EXPECT_EQ(compressed->report, score.report);
  // The MIME type stored uncompressed as the first entry, where readers look.
  EXPECT_EQ(compressed->bytes.substr(30, 8 + 34), "mimetypeapplication/vnd.recordare.musicxml");
#ifdef TONARIK_TEST_UNZIP
  const auto path =
      std::filesystem::temp_directory_path() / ("tonarik-mxl-" + std::to_string(std::random_device{}()) + ".mxl");
  std::ofstream(path, std::ios::binary) << compressed->bytes;
  EXPECT_EQ(ZipEntry(path, "score.musicxml"), score.bytes);
  const std::optional<std::string> container = ZipEntry(path, "META-INF/container.xml");
  ASSERT_TRUE(container.has_value());
  EXPECT_NE(container->find("full-path=\"score.musicxml\""), std::string::npos);
  std::filesystem::remove(path);
#endif
}

// A random melody in the code's range that reads back as itself: no two
// rests in a row and none at the end, since a reader merges rests and a
// melody's end is its last note.
std::vector<CodeNote> RandomMelody(std::mt19937& random) {
  std::vector<CodeNote> notes(std::uniform_int_distribution<std::size_t>(1, 40)(random));
  bool restBefore = true;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    CodeNote& note = notes[i];
    const bool rest = !restBefore && i + 1 < notes.size() && random() % 5 == 0;
    note.pitchIndex = rest ? PitchRest : static_cast<std::int16_t>(random() % 7);
    if (!rest) {
      note.registerIndex = static_cast<std::int16_t>(random() % 3);
      note.sharpIndex =
          note.pitchIndex == PitchMi || note.pitchIndex == PitchTi ? 0 : static_cast<std::int16_t>(random() % 2);
    }
    note.lengthIndex = static_cast<std::int16_t>(random() % 8);
    restBefore = rest;
  }
  return notes;
}

std::vector<CodeNote> Fitted(const MelodyVoice& voice) {
  const auto melody = FitMelody(voice);
  EXPECT_TRUE(melody.has_value());
  return melody ? melody->notes : std::vector<CodeNote>{};
}

MelodyVoice MidiVoice(const std::string& bytes) {
  const MidiReading reading = ReadMidi(bytes);
  EXPECT_TRUE(reading.has_value());
  if (!reading) return {};
  return MidiTrackVoice(*reading, MidiTrackToImport(*reading));
}

TEST(ScoreWriters, MidiAndMmlReadBackAsTheSameEntries) {
  std::mt19937 random(19);
  for (int run = 0; run < 200; ++run) {
    const std::vector<CodeNote> melody = RandomMelody(random);
    const ScoreSettings chosen = Settings(30 + run, u"曲");
    SCOPED_TRACE(WriteMml(melody, chosen).bytes);
    const MelodyVoice fromMidi = MidiVoice(WriteMidi(melody, chosen).bytes);
    EXPECT_EQ(Fitted(fromMidi), melody);
    EXPECT_NEAR(fromMidi.tempoBpm, chosen.tempoBpm, 0.01);
    const TextMelodyReading fromMml = ReadMml(WriteMml(melody, chosen).bytes);
    ASSERT_TRUE(fromMml.has_value());
    EXPECT_EQ(Fitted(*fromMml), melody);
    EXPECT_EQ(fromMml->tempoBpm, chosen.tempoBpm);
    EXPECT_TRUE(fromMml->warnings.empty());
  }
}

TEST(ScoreWriters, RtttlReadsBackAsTheSameNotesUpToTheReportedMove) {
  std::mt19937 random(1919);
  for (int run = 0; run < 200; ++run) {
    const std::vector<CodeNote> melody = RandomMelody(random);
    const ScoreFile file = WriteRtttl(melody, Settings(200));
    SCOPED_TRACE(file.bytes);
    const TextMelodyReading reading = ReadRtttl(file.bytes);
    ASSERT_TRUE(reading.has_value()) << std::string(reading.error().message.begin(), reading.error().message.end());
    bool low = false;
    for (const CodeNote& note : melody) low = low || (ScorePitch(note) >= 0 && ScorePitch(note) < 60);
    EXPECT_EQ(file.report.size(), low ? 1u : 0u);
    // Every note where it was, moved by the octave the report names.
    std::vector<VoiceNote> expected;
    double beats = 0;
    for (const CodeNote& note : melody) {
      if (ScorePitch(note) >= 0)
        expected.push_back({ScorePitch(note) + (low ? 12 : 0), beats, LengthSixteenths(note.lengthIndex) / 4.0});
      beats += LengthSixteenths(note.lengthIndex) / 4.0;
    }
    EXPECT_EQ(reading->notes, expected);
    EXPECT_EQ(reading->tempoBpm, 200);
  }
}

// The independent reader of ABC in Debian, abcmidi's abc2midi, turns the
// text into MIDI, which our reader takes back.
TEST(ScoreWriters, AbcReadByAbc2midiGivesTheSameEntries) {
  if (std::system("abc2midi -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "abc2midi is not installed (Debian abcmidi)";
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tonarik-abc-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  std::mt19937 random(119);
  for (int run = 0; run < 20; ++run) {
    const std::vector<CodeNote> melody = RandomMelody(random);
    const ScoreFile file = WriteAbc(melody, Settings(90 + run));
    SCOPED_TRACE(file.bytes);
    std::ofstream(folder / "in.abc", std::ios::binary) << file.bytes;
    const std::string command =
        "abc2midi '" + (folder / "in.abc").string() + "' -o '" + (folder / "out.mid").string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder / "out.mid", std::ios::binary);
    std::stringstream midi;
    midi << in.rdbuf();
    const MelodyVoice voice = MidiVoice(midi.str());
    EXPECT_EQ(Fitted(voice), melody);
    EXPECT_NEAR(voice.tempoBpm, 90 + run, 0.01);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tonarik
