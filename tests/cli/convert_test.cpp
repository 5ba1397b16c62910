// Tests of tonarik-convert run as a program: options, outputs, errors and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_file.h"
#include "code_reader.h"
#include "score_formats.h"
#include "shift_jis.h"
#include "utf8.h"
#include "worked_example.h"

#ifdef TONARIK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

namespace fs = std::filesystem;

// The composer's worked example, as the window saves it.
const std::string WorkedExample = tonarik::CodeFileBytes(tonarik::testing::WorkedExampleCode).value();
constexpr std::string_view WorkedExampleNotes =
    "ド 中音域 #なし 4分\n"
    "ド 中音域 #なし 8分\n"
    "ミ 低音域 #なし 付点8分\n"
    "ファ 高音域 #あり 16分\n"
    "休 全\n"
    "休 付点8分\n";
// A hand edit: single blanks, "x" for "×", CR LF, a count ミ lacks.
const std::string HandEdited = tonarik::CodeFileBytes(u"4×6 *x3\r\n3×4　　1").value();
constexpr std::string_view HandEditedCode = "4×6　　*×3　　1　　\n";
constexpr std::string_view ProblemsWarning =
    "tonarik-convert: hand.txt: 問題が 1 か所あり、読めたところだけを使いました（一覧は --check）\n";

std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void Write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh folder with the fixture files, the program run in it by the shell.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "tonarik-convert-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    m_path = name;
    Write(m_path / "good.txt", WorkedExample);
    Write(m_path / "hand.txt", HandEdited);
    Write(m_path / "utf8.txt",
          "\xEF\xBB\xBF"
          "5\xC3\x97\x35\r\n*\xC3\x97\x34");
    Write(m_path / "stdin", "");
  }
  ~Folder() { fs::remove_all(m_path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& path() const { return m_path; }

  // `arguments` go to the shell as written, after the redirections, so a
  // case may send standard output elsewhere; `before` goes before the
  // program (a limit the shell sets for it).
  Outcome run(std::string_view arguments, std::string_view input = {}, std::string_view before = {}) const {
    Write(m_path / "stdin", input);
    const std::string command = "cd '" + m_path.string() + "' && " + std::string(before) +
                                " '" TONARIK_CONVERT "' <stdin >stdout 2>stderr " + std::string(arguments);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ContentOf(m_path / "stdout"), ContentOf(m_path / "stderr")};
  }

 private:
  fs::path m_path;
};

struct ToolCase {
  const char* name;
  std::string_view setup;  // shell commands run in the folder first
  std::string_view arguments;
  std::string_view input;
  int status;
  std::string_view out;
  std::string_view err;  // the start of standard error; all of it when `out` is checked whole
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ToolRun : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolRun, GivesStatusAndOutput) {
  const ToolCase& c = GetParam();
  Folder folder;
  if (!c.setup.empty()) {
    ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && " + std::string(c.setup)).c_str()), 0);
  }
  const Outcome run = folder.run(c.arguments, c.input);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  // Every message is one line.
  if (!run.err.empty()) {
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolRun,
    ::testing::Values(
        ToolCase{"Notes", "", "--notes good.txt", "", 0, WorkedExampleNotes, ""},
        // The phone's playing checked: rendered by the tool at a phone's own tempo.
        ToolCase{"VerifyMatch", "'" TONARIK_CONVERT "' good.txt -o phone.wav --tempo 150",
                 "--verify phone.wav good.txt", "", 0, "一致しました（4 音符）\n",
                 "tonarik-convert: phone.wav: 電話機のテンポは約 150（1 分間の四分音符の数）と推定しました\n"},
        ToolCase{"VerifySlip",
                 "printf '1\\n→1 *×2 3×3 * 4×6 *×3' >slip.txt && '" TONARIK_CONVERT
                 "' --input-encoding utf-8 slip.txt -o phone.wav --tempo 96",
                 "--verify phone.wav good.txt", "", 1,
                 "3\t1:15\t3×2 のところを 3×3 と押したようです\n違いが 1 か所あります\n",
                 "tonarik-convert: phone.wav: 電話機のテンポは約 9"},
        ToolCase{"VerifySilence", "sox -n -r 8000 -c 1 quiet.wav trim 0 2", "--verify quiet.wav good.txt", "", 1,
                 "録音に旋律が聞こえません（無音か雑音だけです）\n", ""},
        ToolCase{"VerifyNoRecording", "", "--verify none.wav good.txt", "", 2, "", "tonarik-convert: none.wav: "},
        ToolCase{"VerifyOneInput", "", "--verify good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --verify には録音とコードファイルの二つを指定してください"},
        // The tracks with notes, the proposed one marked, ranges by the
        // phone's registers where they lie within them.
        ToolCase{"ListTracks", "cp '" TONARIK_FIXTURES_DIR "/midi/openmsx_chuggachugga.mid' song.mid",
                 "--list song.mid", "", 0,
                 "  トラック 2\tStaff\tミュート・ギター\t96 音符\tラ2〜低音域のソ\n"
                 "  トラック 3\tStaff-1\tドラム\t137 音符\tミ1〜低音域のラ\n"
                 "  トラック 4\tStaff-2\tオーケストラ・ヒット\t8 音符\t中音域のソ〜中音域のラ\n"
                 "  トラック 5\tStaff-3\tナイロン弦ギター\t9 音符\tソ1〜ラ1\n"
                 "* トラック 6\tStaff-4\tシンセ・ベース1\t65 音符\t高音域のミ〜高音域のラ\n"
                 "  トラック 7\tStaff-5\tオーバードライブ・ギター\t10 音符\t中音域のラ〜高音域のミ\n",
                 ""},
        ToolCase{"ListParts", "printf 'c e g;>c d' > a.mml", "--list a.mml", "", 0,
                 "  パート 1\t\t\t3 音符\t中音域のド〜中音域のソ\n* パート 2\t\t\t2 音符\t高音域のド〜高音域のレ\n",
                 ""},
        ToolCase{"ListOfNoNotes", "printf 'r;r' > a.mml", "--list a.mml", "", 0, "",
                 "tonarik-convert: a.mml: 音符のあるものがありません\n"},
        ToolCase{"ListOfOneMelody", "printf 'x:o=4:c' > a.rtttl", "--list a.rtttl", "", 0, "",
                 "tonarik-convert: a.rtttl: 旋律は一つだけで、選ぶものはありません\n"},
        ToolCase{"ListOfACodeFile", "", "--list good.txt", "", 2, "",
                 "tonarik-convert: good.txt: --list はコードファイルには使えません（楽譜のファイルに使います）\n"},
        ToolCase{"ListAlone", "", "--list --notes good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --list はほかの出力と一緒には使えません（--help で説明）\n"},
        ToolCase{"Keys", "", "--keys good.txt", "", 0,
                 "ド 中音域 #なし 4分\t1\n"
                 "ド 中音域 #なし 8分\t→ 1 *×2\n"
                 "ミ 低音域 #なし 付点8分\t3×2 *\n"
                 "ファ 高音域 #あり 16分\t4×6 *×3\n"
                 "休 全\t0 *×4\n"
                 "休 付点8分\t→ 0 *\n"
                 "合計 25 回\n",
                 ""},
        // The phone needs the → a hand edit left out, and it is counted.
        ToolCase{"KeysOfAHandEdit", "", "--input-encoding utf-8 --keys -", "2\n2x3 *", 0,
                 "レ 中音域 #なし 4分\t2\nレ 低音域 #なし 付点8分\t→ 2×3 *\n合計 6 回\n",
                 "tonarik-convert: <stdin>: 問題が 1 か所あり"},
        ToolCase{"KeysOfNothing", "", "--keys -", "", 0, "合計 0 回\n", ""},
        ToolCase{"NotesThenKeys", "", "--keys --notes hand.txt", "", 0,
                 "ファ 高音域 #あり 16分\nド 中音域 #なし 4分\n"
                 "ファ 高音域 #あり 16分\t4×6 *×3\nド 中音域 #なし 4分\t1\n合計 10 回\n",
                 ProblemsWarning},
        ToolCase{"CheckOfAGoodFilePrintsNothing", "", "--check good.txt", "", 0, "", ""},
        ToolCase{"CheckListsProblemsAtTheirPlace", "", "--check hand.txt", "", 1,
                 "hand.txt:2:1: ミとシのキーは3回までです\n", ""},
        ToolCase{"CodeIsNormalised", "", "--code good.txt", "", 0,
                 "1　　→　　1　　*×2　　3×2　　*　　4×6　　*×3　　0　　*×4　　→　　0　　*×1　　\n", ""},
        ToolCase{"OutputsFromAFaultyFileWarn", "", "--code hand.txt", "", 0, HandEditedCode, ProblemsWarning},
        ToolCase{"ActionsTogetherInTheirOrder", "", "--code --notes --check hand.txt", "", 1,
                 "hand.txt:2:1: ミとシのキーは3回までです\nファ 高音域 #あり 16分\nド 中音域 #なし 4分\n"
                 "4×6　　*×3　　1　　\n",
                 ""},
        ToolCase{"StandardInput", "", "--check -", HandEdited, 1, "<stdin>:2:1: ミとシのキーは3回までです\n", ""},
        ToolCase{"Utf8InputWithByteOrderMark", "", "--input-encoding utf-8 --notes utf8.txt", "", 0,
                 "ソ 高音域 #なし 全\n", ""},
        ToolCase{"ByteOrderMarkDecides", "", "--notes utf8.txt", "", 0, "ソ 高音域 #なし 全\n", ""},
        ToolCase{"Utf8CodeWithoutAMarkIsReadAsUtf8WithANote", "printf '1\\343\\200\\2002' >plain.txt",
                 "--notes plain.txt", "", 0, "ド 中音域 #なし 4分\nレ 中音域 #なし 4分\n",
                 "tonarik-convert: plain.txt: コードページ 932 ではなく UTF-8 として読みました（--input-encoding "
                 "で変えられます）\n"},
        ToolCase{"Utf16WithItsMark", "printf '\\377\\376\\061\\000\\000\\060\\062\\000' >wide.txt", "--notes wide.txt",
                 "", 0, "ド 中音域 #なし 4分\nレ 中音域 #なし 4分\n", ""},
        ToolCase{"Utf8ReadAsCp932WhenAskedIsFaulty", "", "--input-encoding CP932 --check utf8.txt", "", 1,
                 "utf8.txt:1:1: ここに書けない文字です\nutf8.txt:1:4: ここに書けない文字です\n"
                 "utf8.txt:1:6: 同じキーが続くときは間に→を入れてください\nutf8.txt:2:2: ここに書けない文字です\n",
                 ""},
        ToolCase{"EmptyInput", "", "--notes --code -", "", 0, "", ""},
        ToolCase{"Version", "", "--version", "", 0, "tonarik-convert 1.5\n", ""},
        ToolCase{"NoActionIsAUsageError", "", "good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: 出力が選ばれていません"},
        ToolCase{"NoInputIsAUsageError", "", "--notes", "", 2, "",
                 "tonarik-convert: 使い方の誤り: 読むファイルを指定してください（標準入力は -）（--help で説明）\n"},
        ToolCase{"UnknownOptionIsAUsageError", "", "--loud good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: 知らないオプションか、余分な引数です: --loud（--help で説明）\n"},
        ToolCase{"UnknownEncodingIsAUsageError", "", "--input-encoding sjis --notes good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --input-encoding には cp932、utf-8 のどれかを指定してください（--help "
                 "で説明）\n"},
        ToolCase{"TrackZeroIsAUsageError", "", "--track 0 --notes good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --track には 1 以上の番号を指定してください（--help で説明）\n"},
        ToolCase{"OptionWithoutItsValueIsAUsageError", "", "good.txt -o", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --output の後に値がありません（--help で説明）\n"},
        ToolCase{"UnknownFormatNameIsAUsageError", "", "--to doc -o - good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --to には txt、mid、"},
        ToolCase{"SeveralInputsWithOneOutputIsAUsageError", "", "-o x.mid good.txt hand.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: -o は入力一つだけに使えます（二つ以上なら -O "
                 "で書き出すフォルダーを指定してください）"},
        ToolCase{"StandardOutputWithoutAFormatIsAUsageError", "", "-o - good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: -o - には --to で書き出す形式を指定してください"},
        ToolCase{"MissingFile", "", "--notes missing.txt", "", 2, "",
                 "tonarik-convert: missing.txt: ファイルまたはフォルダーがありません\n"},
        ToolCase{"Folder", "mkdir sub", "--notes sub", "", 2, "", "tonarik-convert: sub: フォルダーです\n"},
        ToolCase{"NamedPipeIsRead", "mkfifo pipe && (cat hand.txt >pipe &)", "--check pipe", "", 1,
                 "pipe:2:1: ミとシのキーは3回までです\n", ""},
        ToolCase{"DevStdinIsRead", "", "--check /dev/stdin", HandEdited, 1,
                 "/dev/stdin:2:1: ミとシのキーは3回までです\n", ""},
        ToolCase{"ScoreToStandardOutput", "", "-o - --to mml --tempo 90 good.txt", "", 0, "t90cc8l8.<eo5f+16r1r\n", ""},
        ToolCase{"SeveralInputsWithoutAnOutputEachGiveTheirs", "", "--check hand.txt good.txt missing.txt", "", 2,
                 "hand.txt:2:1: ミとシのキーは3回までです\n", "tonarik-convert: missing.txt: "},
        ToolCase{"OversizedFile", "truncate -s 16777217 large.txt", "--notes large.txt", "", 2, "",
                 "tonarik-convert: large.txt: ファイルが大きすぎます（16 MiB まで）\n"},
        // What is no code is refused as what it seems to be; a .txt of another format goes to its reader.
        ToolCase{"PdfIsRefused", "printf '%%PDF-1.4\\n1 0 obj' >sheet.pdf", "--notes sheet.pdf", "", 2, "",
                 "tonarik-convert: sheet.pdf: PDF 文書のようです。コードでも、読める楽譜や録音でもありません\n"},
        ToolCase{"DataIsRefusedEvenAsCode", "head -c 512 /dev/zero >data.bin", "--from code --check data.bin", "", 2,
                 "", "tonarik-convert: data.bin: 文字ではないデータのようです。コードとしては読めません\n"},
        ToolCase{"TextWithNoKeyIsRefused", "", "--check -", "Dear friend,\n", 2, "",
                 "tonarik-convert: <stdin>: コードのキー（0～7、*、→）のない文章のようです。"
                 "コードでも、読める楽譜や録音でもありません\n"},
        ToolCase{"FileOfExactlyTheLimit", "{ printf 1; head -c 16777215 /dev/zero | tr '\\0' ' '; } >large.txt",
                 "--code large.txt", "", 0, "1　　\n", ""},
        // Tidied, a dense 4 MiB code would be 20 MiB, more than the tool and the window open.
        ToolCase{"OutputTooLargeToOpenAgainIsRefused", "yes 12 | tr -d '\\n' | head -c 4194304 >dense.txt",
                 "-o out.txt dense.txt", "", 2, "",
                 "tonarik-convert: out.txt: コードが 20.0 MiB になり、開けるファイルの大きさ（16 MiB まで）を超えるので"
                 "書き出しません\n"},
        ToolCase{"OutputOfUnknownKind", "", "-o song.doc good.txt", "", 2, "",
                 "tonarik-convert: song.doc: 書き出せる形式の名前ではありません（.txt, .mid, .midi, .musicxml, "},
        ToolCase{"SoundAtTheHighestTempo", "", "-o song.wav --tempo 300 --wave sine good.txt", "", 0, "", ""},
        ToolCase{"TempoAboveTheRangeIsAUsageError", "", "-o song.wav --tempo 301 good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --tempo"},
        ToolCase{"TempoBelowTheRangeIsAUsageError", "", "-o song.wav --tempo 29 good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --tempo"},
        ToolCase{"UnknownWaveIsAUsageError", "", "-o song.wav --wave saw good.txt", "", 2, "",
                 "tonarik-convert: 使い方の誤り: --wave"},
        ToolCase{"SoundOfNoNotesIsRefused", "", "-o song.flac -", "", 2, "", "tonarik-convert: song.flac: "},
        ToolCase{"OutputInMissingFolder", "", "-o none/out.txt good.txt", "", 2, "", "tonarik-convert: none/out.txt: "},
        ToolCase{
            "RewritingTheInputWithUnreadablePartsIsRefused", "cp hand.txt same.txt", "-o same.txt same.txt", "", 2, "",
            "tonarik-convert: same.txt: 読めない部分が 1 か所ある入力そのものには書き出しません（書き出すとその部分が"
            "消えます。一覧は --check）\n"},
        ToolCase{"RewritingAGoodInputIsAllowed", "cp good.txt same.txt", "-o same.txt same.txt", "", 0, "", ""},
        // A name with a line break cannot make one problem look like two.
        ToolCase{"LineBreakInANameIsEscaped", "cp hand.txt \"$(printf 'x\\ny.txt')\"",
                 "--check \"$(printf 'x\\ny.txt')\"", "", 1, "x\\ny.txt:2:1: ミとシのキーは3回までです\n", ""},
        ToolCase{"ControlCharactersInAMissingNameAreEscaped", "", "--notes \"$(printf 'a\\tb\\033')\"", "", 2, "",
                 "tonarik-convert: a\\tb\\x1B: "},
        ToolCase{"FullStandardOutput", "", "--notes good.txt >/dev/full", "", 2, "",
                 "tonarik-convert: 標準出力: 書き込めませんでした\n"}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(ToolHelp, IsJapaneseAndNamesEveryOption) {
  Folder folder;
  const Outcome run = folder.run("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* piece :
       {"使い方: tonarik-convert", "--notes", "--check", "--code", "--list", "-o,--output", "--input-encoding",
        "--version", "終了状態", "--tempo", "--wave", "-O,--output-dir", "--to", "--title", "--verify",
        "読める形式: コード（.txt ほか）、MIDI（.mid .midi）、MML（.mml）、RTTTL（.rtttl）",
        "書き出せる形式: コード（.txt）、MIDI（.mid .midi）、MusicXML（.musicxml .xml）", "iMelody（.imy）",
        "ABC（.abc）", "MP3（.mp3）",
        // --from and --wave from their tables.
        "code（コード）、midi（MIDI）", "MThd で始まれば MIDI", "square（矩形波、既定）、triangle（三角波）"}) {
    EXPECT_NE(run.out.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
