// Tests of the files tonarik-convert writes: code, sound, and what a failed
// or refused write leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_file.h"
#include "code_reader.h"
#include "convert_folder.h"
#include "shift_jis.h"
#include "utf8.h"

#ifdef TONARIK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

using namespace tonarik::testing::convert;
namespace fs = std::filesystem;

TEST(ToolOutput, WritesWhatTheWindowSaves) {
  Folder folder;
  Write(folder.path() / "out.txt", "old");
  const Outcome run = folder.run("-o out.txt hand.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, ProblemsWarning);
  EXPECT_EQ(ContentOf(folder.path() / "out.txt"), tonarik::CodeFileBytes(u"4×6　　*×3　　1　　").value());
  EXPECT_EQ(folder.run("-o OUT.TXT good.txt").status, 0);
  EXPECT_EQ(ContentOf(folder.path() / "OUT.TXT"), WorkedExample);
}

// A code far longer than one piece the tool decodes and reads at a time,
// in UTF-8 and in code page 932, with problems, every kind of line break,
// characters of one to four bytes and words longer than a piece without a
// blank: the file and the listing are those of the whole text read at once.
TEST(ToolOutput, LongCodeGivesWhatTheWholeTextGives) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 200; ++j) text += u"1　　2×9　3*×2\t😀x　ド\r\n５ 4×2*\r→　\u2028";
    text += std::u16string(i == 10 ? 40'000 : 12'000, u'ド') + u"😀" + std::u16string(3'000, u'ド') + u"\r\n";
  }
  const std::pair<std::string, std::string> encodings[] = {{"utf-8", tonarik::ToUtf8(text)},
                                                           {"cp932", tonarik::ToCodePage932(text).value()}};
  for (const auto& [encoding, bytes] : encodings) {
    SCOPED_TRACE(encoding);
    Folder folder;
    Write(folder.path() / "long.txt", bytes);
    const tonarik::CodeNotesReading whole = tonarik::ReadCodeNotes(
        encoding == "utf-8" ? tonarik::FromUtf8(bytes).text : tonarik::FromCodePage932(bytes).value().text);
    std::string listing;
    for (const tonarik::CodeProblem& problem : whole.problems)
      listing += "long.txt:" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
                 tonarik::ToUtf8(problem.message) + "\n";

    const Outcome written = folder.run("--input-encoding " + encoding + " -o out.txt long.txt");
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.err, "tonarik-convert: long.txt: 問題が " + std::to_string(whole.problems.size()) +
                               " か所あり、読めたところだけを使いました（一覧は --check）\n");
    EXPECT_EQ(ContentOf(folder.path() / "out.txt"), tonarik::ComposedCodeFileBytes(whole.notes).value());
    const Outcome checked = folder.run("--input-encoding " + encoding + " --check long.txt");
    EXPECT_EQ(checked.status, 1);
    EXPECT_TRUE(checked.out == listing) << "the listings differ";
  }
}

// A code read as it is written, past the limit: refused, and no file left.
TEST(ToolOutput, EndlessInputIntoACodeFileWritesNothing) {
  Folder folder;
  // The endless text comes through descriptor 3, past the fixture's own standard input.
  const Outcome run = folder.run("--input-encoding utf-8 -o out.txt - 0<&3", {}, "yes 1 | 3<&0");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tonarik-convert: <stdin>: ファイルが大きすぎます（16 MiB まで）\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"good.txt", "hand.txt", "utf8.txt", "stdin", "stdout", "stderr"}));
}

// The same file by another name is the same file: nothing is written.
TEST(ToolOutput, RewritingTheInputWithUnreadablePartsLeavesItAsItWas) {
  Folder folder;
  fs::create_symlink("hand.txt", folder.path() / "link.txt");
  const Outcome run = folder.run("-o link.txt hand.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("tonarik-convert: link.txt: 読めない部分が 1 か所", 0), 0u) << run.err;
  EXPECT_EQ(ContentOf(folder.path() / "hand.txt"), HandEdited);
}

// 16 million entries need more than a limit of 150 MB: the tool says so in
// its own words, not "std::bad_alloc". (AddressSanitizer needs more address
// space than any such limit leaves.)
TEST(ToolOutput, RunningOutOfMemoryIsToldInJapanese) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a memory limit and AddressSanitizer do not go together";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "a memory limit and AddressSanitizer do not go together";
#endif
#endif
  Folder folder;
  std::string dense(std::size_t{16} * 1024 * 1024, '1');
  for (std::size_t i = 1; i < dense.size(); i += 2) dense[i] = '2';
  Write(folder.path() / "dense.txt", dense);
  const Outcome run = folder.run("--check dense.txt", {}, "ulimit -v 150000 &&");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tonarik-convert: dense.txt: メモリーが足りません\n");
}

TEST(ToolOutput, FailedWriteLeavesNothingBehind) {
  Folder folder;
  fs::create_directory(folder.path() / "taken.txt");
  const Outcome run = folder.run("-o taken.txt good.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("tonarik-convert: taken.txt: ", 0), 0u) << run.err;
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken.txt"));
  // The fixtures, the three standard streams and the folder: no temporary file.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names,
            (std::set<std::string>{"good.txt", "hand.txt", "utf8.txt", "stdin", "stdout", "stderr", "taken.txt"}));
}

// A write in place killed half way left its file's old content in a hidden
// copy: the next run that reads or writes the file says where.
TEST(ToolOutput, OldContentLeftByAKilledWriteIsNamed) {
  Folder folder;
  Write(folder.path() / ".good.txt.old.Ab12Cd", WorkedExample);
  Write(folder.path() / ".out.txt.old.Zz99Yy", WorkedExample);
  Write(folder.path() / "out.txt", "partial");
  const struct {
    const char* arguments;
    std::string told;
  } cases[] = {
      {"--check good.txt", "tonarik-convert: good.txt: 前回の書き込みが途中で止まり、元の内容が " +
                               (folder.path() / ".good.txt.old.Ab12Cd").string() + " に残っています\n"},
      {"-o out.txt utf8.txt", "tonarik-convert: out.txt: 前回の書き込みが途中で止まり、元の内容が " +
                                  (folder.path() / ".out.txt.old.Zz99Yy").string() + " に残っています\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder.run(c.arguments).err, c.told) << c.arguments;
}

// An imported melody's keys line up with its notes, one line each, and the
// total is what the lines add up to.
TEST(ToolOutput, KeysOfAMelodyFileFollowItsNotes) {
  Folder folder;
  const Outcome notes = folder.run("--notes '" TONARIK_FIXTURES_DIR "/sakura.mid'");
  const Outcome keys = folder.run("--keys '" TONARIK_FIXTURES_DIR "/sakura.mid'");
  ASSERT_EQ(notes.status, 0) << notes.err;
  ASSERT_EQ(keys.status, 0) << keys.err;
  std::istringstream noteLines(notes.out), keyLines(keys.out);
  std::string noteLine, keyLine;
  int lines = 0;
  long total = 0;
  while (std::getline(noteLines, noteLine)) {
    ASSERT_TRUE(std::getline(keyLines, keyLine));
    const auto tab = keyLine.find('\t');
    ASSERT_NE(tab, std::string::npos) << keyLine;
    EXPECT_EQ(keyLine.substr(0, tab), noteLine);
    // Each press is KEY or KEY×COUNT.
    std::istringstream presses(keyLine.substr(tab + 1));
    for (std::string press; presses >> press;) {
      const auto times = press.find("×");
      total += times == std::string::npos ? 1 : std::stol(press.substr(times + std::string("×").size()));
    }
    ++lines;
  }
  EXPECT_GT(lines, 20);
  ASSERT_TRUE(std::getline(keyLines, keyLine));
  EXPECT_EQ(keyLine, "合計 " + std::to_string(total) + " 回");
  EXPECT_FALSE(std::getline(keyLines, keyLine));
}

// Under a file size limit (ulimit -f 2: 1 KiB in the shell's 512-byte
// blocks) a save fails as on a full disk: the tool is not ended mid-write,
// the old content stays, a file with other names too, and nothing is left.
TEST(ToolOutput, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  struct Row {
    const char* output;
    bool hardLinked;
  };
  const Row rows[] = {
      {"out.txt", false},
      {"linked.txt", true},
#ifdef TONARIK_HAVE_SNDFILE
      {"out.wav", false},
#endif
  };
  std::u16string longCode;
  for (int i = 0; i < 500; ++i) longCode += u"1　　2　　";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.output);
    Folder folder;
    Write(folder.path() / "long.txt", tonarik::CodeFileBytes(longCode).value());
    Write(folder.path() / row.output, "old");
    if (row.hardLinked) fs::create_hard_link(folder.path() / row.output, folder.path() / "other.txt");
    std::set<std::string> before{"stdout", "stderr"};
    for (const auto& entry : fs::directory_iterator(folder.path())) before.insert(entry.path().filename().string());

    const Outcome run = folder.run("-o " + std::string(row.output) + " long.txt", {}, "ulimit -f 2 &&");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("tonarik-convert: " + std::string(row.output) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("ファイルが大きすぎます\n"), std::string::npos) << run.err;
    EXPECT_EQ(ContentOf(folder.path() / row.output), "old");
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(folder.path())) after.insert(entry.path().filename().string());
    EXPECT_EQ(after, before);
  }
}

#ifdef TONARIK_HAVE_SNDFILE
// The worked example is 29 sixteenths: 159,862.5 samples at 120, 197,768.04 at 97.
TEST(ToolOutput, WritesTheMelodyAsSound) {
  struct Row {
    const char* arguments;
    const char* file;
    int rate;
    sf_count_t frames;  // 0 for a lossy format, whose length is not exact
  };
  const Row rows[] = {
      {"-o song.wav good.txt", "song.wav", 44100, 159'863},
      {"-o song.flac --tempo 97 --wave triangle good.txt", "song.flac", 44100, 197'768},
      {"-o SONG.OPUS good.txt", "SONG.OPUS", 48000, 0},
      {"-o song.mp3 --wave SINE good.txt", "song.mp3", 44100, 0},
      // --to names the format of a name without an extension.
      {"-o song --to wav good.txt", "song", 44100, 159'863},
      {"-o take --to flac good.txt", "take", 44100, 159'863},
  };
  Folder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    const Outcome run = folder.run(row.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    SF_INFO info{};
    SNDFILE* file = sf_open((folder.path() / row.file).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, row.rate);
    EXPECT_EQ(info.channels, 1);
    if (row.frames) {
      EXPECT_EQ(info.frames, row.frames);
    }
    sf_close(file);
  }
}

// An imported melody sounds at its own tempo, as the window plays it, unless
// --tempo says otherwise: one quarter note at 60 is a second, at 150 0.4 s.
TEST(ToolOutput, SoundOfAMelodyTakesItsOwnTempo) {
  Folder folder;
  Write(folder.path() / "slow.mml", "t60 c4");
  for (const auto& [arguments, frames] : {std::pair{"-o slow.wav slow.mml", sf_count_t{44'100}},
                                          std::pair{"-o slow.wav --tempo 150 slow.mml", sf_count_t{17'640}}}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(folder.run(arguments).status, 0);
    SF_INFO info{};
    SNDFILE* file = sf_open((folder.path() / "slow.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, frames);
    sf_close(file);
  }
}

#endif

// A binary format is never poured onto a terminal; a text one is.
TEST(ToolOutput, BinaryIsRefusedOnATerminal) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "script (util-linux) is not installed";
  Folder folder;
  for (const auto& [format, refused] : {std::pair{"mid", true}, std::pair{"mml", false}}) {
    SCOPED_TRACE(format);
    const std::string command = "cd '" + folder.path().string() +
                                "' && script -qec \"'" TONARIK_CONVERT "' -o - --to " + format +
                                " good.txt\" /dev/null >terminal 2>&1";
    const int raw = std::system(command.c_str());
    const std::string shown = ContentOf(folder.path() / "terminal");
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, refused ? 2 : 0) << shown;
    EXPECT_EQ(shown.find("MIDI は文字ではないので端末には出しません（ファイルかパイプに向けてください）") !=
                  std::string::npos,
              refused)
        << shown;
  }
}

}  // namespace
