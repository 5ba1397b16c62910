// tonarik-convert's options, registered group by group, and their checks together.
#include "command_line.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "convert.h"
#include "input_formats.h"
#include "option_names.h"
#include "output_file.h"
#include "timbres.h"
#include "tone_renderer.h"
#include "usage_errors.h"

namespace tonarik::cli {
namespace {

constexpr const char* UsagePrefix = "tonarik-convert: 使い方の誤り: ";
constexpr const char* UsageSuffix = "（--help で説明）\n";

// The names the options take, in any case, and what each stands for.
const std::map<std::string, InputEncoding> EncodingNames{{"cp932", InputEncoding::Cp932},
                                                         {"utf-8", InputEncoding::Utf8}};

std::string Description() {
  return "着信メロディの入力コード（コードページ 932 か UTF-8 のテキストファイル）か楽譜を読み、"
         "音符の一覧、押すキーの一覧、問題の一覧、整えたコード、コードファイル、楽譜、音声ファイルか着メロ譜の PDF "
         "を出力します。\n"
         "読める形式: " +
         InputFormatsText() +
         "\n"
         "書き出せる形式: " +
         OutputKindsText() +
         "\n"
         "終了状態: 0 成功、1 --check が問題を見つけたか --verify で違いがあった、2 "
         "使い方の誤りか、読めない・書けないファイル"
         "（入力が二つ以上なら一番悪いもの）。\n"
         "--notes、--keys、--check、--code、--list、-o、-O のどれかを一つ以上選びます。";
}

// The names --from takes, in the order of the table of input formats.
std::vector<std::string> FromNames() {
  std::vector<std::string> names;
  for (const InputFormatRow& row : InputFormats) names.emplace_back(row.optionName);
  return names;
}

// "入力の形式: code（コード）、midi（MIDI）、…（既定は…）", from the same table.
std::string FromDescription() {
  std::string names;
  for (const InputFormatRow& row : InputFormats) {
    const std::string_view shown = row.format.melody ? RowOf(MelodyFormats, *row.format.melody).name : row.shownName;
    names += (names.empty() ? "" : "、") + std::string(row.optionName) + "（" + std::string(shown) + "）";
  }
  return "入力の形式: " + names + "（既定は拡張子から。.txt やほかの名前なら中身から: " + InputMarksText() +
         "。コードでも楽譜でもないものは読みません）";
}

// CLI11's own headings, in the language of the rest of the help.
void UseJapaneseLabels(CLI::App& app) {
  auto formatter = app.get_formatter();
  formatter->label("Usage", "使い方");
  formatter->label("OPTIONS", "オプション");
  formatter->label("Positionals", "引数");
  // Names in the option column stay ASCII: CLI11 lines the descriptions up
  // by bytes, not by the width on the screen.
  formatter->label("REQUIRED", "");
  formatter->column_width(32);
}

void AddHelpAndVersion(CLI::App& app) {
  app.set_help_flag("-h,--help", "この説明を表示して終わります");
  app.set_version_flag("--version", ToolVersion, "版を表示して終わります");
}

// A text option that fills `target` when given a name; an empty one is as
// if it were not given.
CLI::Option* AddTextOption(CLI::App& app, const std::string& names, std::optional<std::string>& target,
                           const std::string& description) {
  return app.add_option_function<std::string>(
      names,
      [&target](const std::string& value) {
        if (!value.empty()) target = value;
      },
      description);
}

// What is read and how: the inputs, their encoding and format, the part of a melody file.
void AddInputOptions(CLI::App& app, ConvertOptions& options) {
  app.add_option("INPUT", options.inputs,
                 "読むコードファイルか楽譜か録音（- は標準入力。パイプも読みます。問題の位置では <stdin> と書きます）。"
                 "-O と一緒なら二つ以上")
      ->required()
      ->type_name("FILE...");
  TakesOneOf(app.add_option_function<InputEncoding>(
                 "--input-encoding", [&options](InputEncoding encoding) { options.inputEncoding = encoding; },
                 "入力の文字コード: cp932 か utf-8（既定はバイト順マーク、なければ中身から。ふつうは cp932）"),
             EncodingNames)
      ->type_name("cp932|utf-8");
  app.add_option_function<std::string>(
         "--from", [&options](const std::string& name) { options.from = InputFormatNamed(name)->format; },
         FromDescription())
      ->transform(OneOf("--from", FromNames()))
      ->type_name("FORMAT");
  app.add_option("--track", options.track,
                 "MIDI ファイルから読むトラックの番号（1 から。既定はメロディらしいトラック）")
      ->check(NumberFromOne("--track"))
      ->type_name("N");
  app.add_option("--tune", options.tune, "ABC ファイルから読む曲の番号（X: の番号。既定は最初の曲）")
      ->check(NumberFrom("--tune", 0, 999999999))
      ->type_name("N");
}

// What is printed on standard output.
void AddListingOptions(CLI::App& app, ConvertOptions& options) {
  app.add_flag("--notes", options.notes, "音符を一行に一つ、UTF-8 で出力します（例: ファ 高音域 #あり 16分、休 全）");
  app.add_flag("--keys", options.keys,
               "音符を一行に一つ、タブのあとに電話機で押すキーを順に付けて UTF-8 で出力し、"
               "最後の行に押す回数の合計を書きます（例: ミ 低音域 #なし 付点8分<TAB>→ 3×2 *）");
  app.add_flag("--check", options.check,
               "問題を一つずつ「入力:行:列: 説明」の形で出力し、一つでもあれば終了状態 1 で終わります");
  app.add_flag("--code", options.code, "読めた音符を整えたコードを UTF-8 で出力します");
  app.add_flag("--list", options.list,
               "MIDI ファイルのトラック、MusicXML と MML のパート、ABC の曲を一行に一つ（番号、名前、楽器、音符の数、"
               "音域）出力します。既定で読むものに * を付けます");
  app.add_flag(
      "--verify", options.verify,
      "RECORDING CODE の二つを取り、電話機が CODE を演奏した録音と比べて、違いを一つずつ"
      "「音符の番号<TAB>行:列<TAB>説明」の形で出力し、最後の行に「一致しました（N 音符）」か"
      "「違いが K か所あります」を書きます。一致すれば終了状態 0、違えば 1。推定した電話機のテンポは標準エラーに");
}

// What is written as a file: where, in which kind, under which title.
void AddOutputOptions(CLI::App& app, ConvertOptions& options) {
  AddTextOption(app, "-o,--output", options.output,
                "書き出すファイル。形式は拡張子から（--to があればそれ）。.txt は窓の保存と同じバイト列、"
                ".pdf は窓の印刷と同じ着メロ譜です。- は標準出力（MIDI や音声など文字でない形式は端末には出しません）")
      ->type_name("FILE");
  AddTextOption(app, "-O,--output-dir", options.outputDir,
                "入力ごとに、このフォルダーに「入力の名前.拡張子」で書き出します（--to が要ります）")
      ->type_name("DIR");
  AddTextOption(app, "--to", options.to, "書き出す形式の名前: " + OutputKindNames())
      ->transform(OneOf("--to", OutputKindNameList()))
      ->type_name("FORMAT");
  app.add_option("--title", options.title, "楽譜の曲名（既定は入力の名前から拡張子を除いたもの）")->type_name("TEXT");
}

// The names --wave takes, from the table of timbres, and what it tells of them.
std::vector<std::string> WaveNames() {
  std::vector<std::string> names;
  for (const TimbreRow& row : Timbres) names.emplace_back(row.optionName);
  return names;
}

const TimbreRow* TimbreNamed(const std::string& name) {
  for (const TimbreRow& row : Timbres)
    if (row.optionName == name) return &row;
  return nullptr;
}

std::string WaveTypeName() {
  std::string names;
  for (const TimbreRow& row : Timbres) names += (names.empty() ? "" : "|") + std::string(row.optionName);
  return names;
}

// "音声ファイルの音色と MIDI の楽器: square（矩形波、既定）、…".
std::string WaveDescription() {
  std::string text;
  for (const TimbreRow& row : Timbres)
    text += (text.empty() ? "" : "、") + std::string(row.optionName) + "（" + std::string(row.shownName) +
            (&row == &Timbres.front() ? "、既定）" : "）");
  return "音声ファイルの音色と MIDI の楽器: " + text;
}

// How a score or an audio file sounds.
void AddSoundOptions(CLI::App& app, ConvertOptions& options) {
  app.add_option_function<int>(
         "--tempo", [&options](int bpm) { options.tempoBpm = bpm; },
         "楽譜と音声ファイルのテンポ: 1 分間の 4 分音符の数、30-300（既定は読み込んだ楽譜のテンポ、コードなら 120）。"
         "録音ではリズムを合わせるテンポ（既定は録音から推定）")
      ->check(NumberFrom("--tempo", MinTempoBpm, MaxTempoBpm))
      ->type_name("BPM");
  app.add_option_function<std::string>(
         "--wave", [&options](const std::string& name) { options.tone.waveform = TimbreNamed(name)->waveform; },
         WaveDescription())
      ->transform(OneOf("--wave", WaveNames()))
      ->type_name(WaveTypeName());
}

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace

CommandLine::CommandLine() : m_app(Description(), "tonarik-convert") {
  UseJapaneseLabels(m_app);
  m_app.option_defaults()->group("オプション");
  AddHelpAndVersion(m_app);
  AddInputOptions(m_app, m_options);
  AddListingOptions(m_app, m_options);
  AddOutputOptions(m_app, m_options);
  AddSoundOptions(m_app, m_options);
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    m_app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return m_app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return m_app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << UsagePrefix << UsageErrorText(e) << UsageSuffix;
    return Failure;
  }
  m_options.input = m_options.inputs.front();
  m_options.standardOutputIsTerminal = StandardOutputIsTerminal();
  if (const auto error = CombinationError(m_options)) {
    err << UsagePrefix << *error << UsageSuffix;
    return Failure;
  }
  return std::nullopt;
}

std::optional<std::string> CombinationError(const ConvertOptions& options) {
  if (options.verify) {
    if (options.inputs.size() != 2) return "--verify には録音とコードファイルの二つを指定してください";
    if (options.hasAction() || options.list) return "--verify はほかの出力と一緒には使えません";
    return std::nullopt;
  }
  if (!options.hasAction())
    return "出力が選ばれていません: --notes、--keys、--check、--code、--list、-o、-O のどれかを付けてください";
  if (options.output && options.outputDir) return "-o と -O は一緒に使えません";
  if (options.list &&
      (options.notes || options.keys || options.check || options.code || options.output || options.outputDir))
    return "--list はほかの出力と一緒には使えません";
  if (options.inputs.size() > 1 && options.output)
    return "-o は入力一つだけに使えます（二つ以上なら -O で書き出すフォルダーを指定してください）";
  if (options.outputDir && !options.to) return "-O には --to で書き出す形式を指定してください";
  if (options.output && *options.output == StandardStream && !options.to)
    return "-o - には --to で書き出す形式を指定してください";
  return std::nullopt;
}

}  // namespace tonarik::cli
