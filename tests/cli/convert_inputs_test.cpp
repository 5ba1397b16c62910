// Tests of what tonarik-convert reads and the scores it writes: recordings
// cut short, formats told by their first bytes, a batch into a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "code_reader.h"
#include "convert_folder.h"
#include "score_formats.h"
#include "worked_example.h"

namespace {

using namespace tonarik::testing::convert;
namespace fs = std::filesystem;

#ifdef TONARIK_HAVE_SNDFILE
// A recording cut off (a download that broke off) is analysed as far as it
// goes, or refused with a Japanese reason and nothing else on standard
// error: neither libsndfile's English words nor libmpg123's warnings.
TEST(ToolInputs, ARecordingCutShortIsReadAsFarAsItGoesOrRefusedInJapanese) {
  Folder folder;
  Write(folder.path() / "scale.mml", "t120 l4 cdefgab>cdefgab");
  for (const char* format : {"ogg", "opus", "mp3", "flac"})
    ASSERT_EQ(folder.run(std::string("-o scale.") + format + " scale.mml").status, 0) << format;
  const auto cut = [&](const std::string& from, std::size_t bytes, const std::string& to) {
    Write(folder.path() / to, ContentOf(folder.path() / from).substr(0, bytes));
  };
  for (const char* format : {"ogg", "opus", "mp3", "flac"}) {
    SCOPED_TRACE(format);
    const std::string name = std::string("scale.") + format;
    cut(name, fs::file_size(folder.path() / name) / 2, std::string("half.") + format);
    const Outcome half = folder.run(std::string("--code half.") + format);
    EXPECT_EQ(half.status, 0) << half.err;
    EXPECT_NE(half.out, "");
    if (std::string_view(format) != "mp3") {
      EXPECT_NE(half.err.find("録音のファイルが壊れているか長さが分かりません。読めたところまでを解析しました"),
                std::string::npos)
          << half.err;
    }
    EXPECT_EQ(half.err.find("arning"), std::string::npos) << half.err;

    cut(name, 1000, std::string("stub.") + format);
    const Outcome stub = folder.run(std::string("--code stub.") + format);
    EXPECT_EQ(stub.status, 2);
    EXPECT_EQ(stub.err, std::string("tonarik-convert: stub.") + format +
                            ": 音声ファイルとして読めません: ファイルが壊れているか、途中で切れています\n");
  }
  Write(folder.path() / "noise.wav", "this is no sound at all");
  EXPECT_EQ(folder.run("--code noise.wav").err,
            "tonarik-convert: noise.wav: 音声ファイルとして読めません: 音声ファイルの形式が分かりません\n");
}
#endif

std::vector<tonarik::CodeNote> WorkedExampleCodeNotes() {
  std::vector<tonarik::CodeNote> notes;
  for (const auto& entry : tonarik::ReadCode(tonarik::testing::WorkedExampleCode).entries) notes.push_back(entry.note);
  return notes;
}

std::string ScoreOf(tonarik::ScoreFormat format, const tonarik::ScoreSettings& settings) {
  const auto score = tonarik::WriteScore(format, WorkedExampleCodeNotes(), settings);
  return score ? score->bytes : "<failed>";
}

// Each score format by its extension or by --to, as the core writes it; the
// title is the input's name unless --title says otherwise.
TEST(ToolScores, WritesWhatTheCoreWrites) {
  using tonarik::ScoreFormat;
  using tonarik::Waveform;
  struct Row {
    std::string arguments;
    const char* file;
    ScoreFormat format;
    tonarik::ScoreSettings settings;
  };
  const std::vector<Row> rows = {
      {"-o song.mid good.txt", "song.mid", ScoreFormat::Midi, {120, u"good", Waveform::Square}},
      {"-o song.MID --tempo 90 --wave sine --title さくら good.txt",
       "song.MID",
       ScoreFormat::Midi,
       {90, u"さくら", Waveform::Sine}},
      {"-o song.musicxml good.txt", "song.musicxml", ScoreFormat::MusicXml, {120, u"good", Waveform::Square}},
      {"-o song.rtttl --title Sakura good.txt", "song.rtttl", ScoreFormat::Rtttl, {120, u"Sakura", Waveform::Square}},
      {"-o song.imy good.txt", "song.imy", ScoreFormat::Imelody, {120, u"good", Waveform::Square}},
      {"-o song.abc good.txt", "song.abc", ScoreFormat::Abc, {120, u"good", Waveform::Square}},
      {"--to mml -o song.txt good.txt", "song.txt", ScoreFormat::Mml, {120, u"good", Waveform::Square}},
  };
  Folder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    const Outcome run = folder.run(row.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ContentOf(folder.path() / row.file), ScoreOf(row.format, row.settings));
  }
  // What a format changed goes to standard error, as an import's report does.
  Write(folder.path() / "low.txt", tonarik::CodeFileBytes(u"1×3").value());
  const Outcome moved = folder.run("-o low.rtttl low.txt");
  EXPECT_EQ(moved.status, 0);
  EXPECT_NE(moved.err.find("low.rtttl: RTTTL の音域（オクターブ 4〜7）に入れるため、曲全体を 1 オクターブ上げました\n"),
            std::string::npos)
      << moved.err;
}

// A file of no known extension that starts with MThd is MIDI, as in the window.
// A name that says nothing, or .txt: the first bytes tell the format, as in the window.
TEST(ToolInputs, FormatsAreKnownByTheirFirstBytes) {
  Folder folder;
  Write(folder.path() / "melody", ScoreOf(tonarik::ScoreFormat::Midi, {100, u"", tonarik::Waveform::Square}));
  const Outcome run = folder.run("--notes melody");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, WorkedExampleNotes.substr(0, WorkedExampleNotes.rfind("休 全")));  // the closing rests go
  EXPECT_NE(run.err.find("melody: テンポ: 100"), std::string::npos) << run.err;
  for (const auto& [bytes, code] :
       {std::pair{"Ring:o=4,b=80:e", "3　　\n"}, std::pair{"X:1\nL:1/4\nK:C\nE\n", "3　　\n"}}) {
    Write(folder.path() / "ring.txt", bytes);
    const Outcome ring = folder.run("--code ring.txt");
    EXPECT_EQ(ring.status, 0) << bytes;
    EXPECT_EQ(ring.out, code) << bytes;
    EXPECT_NE(ring.err.find("ring.txt: 読み込んだ音符: 1\n"), std::string::npos) << ring.err;
  }
}

TEST(ToolBatch, EachInputToTheFolderTheFailuresCountedAndTheWorstStatus) {
  Folder folder;
  ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && mkdir out && cp good.txt again.txt").c_str()), 0);
  const Outcome run = folder.run("--to abc -O out good.txt missing.txt again.txt sub/good.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ContentOf(folder.path() / "out" / "good.abc"), ScoreOf(tonarik::ScoreFormat::Abc, {120, u"good", {}}));
  EXPECT_EQ(ContentOf(folder.path() / "out" / "again.abc"), ScoreOf(tonarik::ScoreFormat::Abc, {120, u"again", {}}));
  EXPECT_EQ(run.err,
            "tonarik-convert: missing.txt: ファイルまたはフォルダーがありません\n"
            "tonarik-convert: out/good.abc: この実行で good.txt から書き出したばかりなので上書きしません\n"
            "tonarik-convert: 2 個を書き出し、2 個は失敗しました\n");
  // A folder not there yet is made; a file in its place is refused.
  const Outcome newFolder = folder.run("--to abc -O new/deeper good.txt");
  EXPECT_EQ(newFolder.status, 0) << newFolder.err;
  EXPECT_EQ(ContentOf(folder.path() / "new" / "deeper" / "good.abc"),
            ScoreOf(tonarik::ScoreFormat::Abc, {120, u"good", {}}));
  const Outcome fileInItsPlace = folder.run("--to abc -O good.txt hand.txt");
  EXPECT_EQ(fileInItsPlace.status, 2);
  EXPECT_EQ(fileInItsPlace.err, "tonarik-convert: good.txt: 途中の名前がフォルダーではありません\n");
}

}  // namespace
