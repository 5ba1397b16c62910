// tonarik-convert: reads code files or melody files and lists, checks or
// rewrites them as code, or writes them as a score or an audio file.
// Only the command line is parsed here; convert.cpp does the work.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "atomic_file_writer.h"
#include "audio_output.h"
#include "code_input.h"
#include "convert.h"
#include "option_names.h"
#include "options.h"
#include "output_file.h"
#include "system_error_text.h"
#include "usage_errors.h"
#include "verify_command.h"

namespace {

constexpr const char* Version = "tonarik-convert 1.5";
constexpr const char* UsagePrefix = "tonarik-convert: 使い方の誤り: ";
constexpr const char* UsageSuffix = "（--help で説明）\n";

using tonarik::cli::InputEncoding;
using tonarik::cli::InputFormat;

// The names the options take, in any case, and what each stands for.
const std::map<std::string, InputEncoding> EncodingNames{{"cp932", InputEncoding::Cp932},
                                                         {"utf-8", InputEncoding::Utf8}};
const std::map<std::string, InputFormat> FormatNames{{"midi", InputFormat::Midi},   {"mml", InputFormat::Mml},
                                                     {"rtttl", InputFormat::Rtttl}, {"musicxml", InputFormat::MusicXml},
                                                     {"abc", InputFormat::Abc},     {"audio", InputFormat::Recording},
                                                     {"code", InputFormat::Code}};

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

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

// A combination of options that cannot be carried out, or nothing.
std::optional<std::string> CombinationError(const tonarik::cli::ConvertOptions& options) {
  if (options.output && options.outputDir) return "-o と -O は一緒に使えません";
  if (options.inputs.size() > 1 && options.output)
    return "-o は入力一つだけに使えます（二つ以上なら -O で書き出すフォルダーを指定してください）";
  if (options.outputDir && !options.to) return "-O には --to で書き出す形式を指定してください";
  if (options.output && *options.output == tonarik::cli::StandardStream && !options.to)
    return "-o - には --to で書き出す形式を指定してください";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tonarik::cli;
#ifdef _WIN32
  // Everything is printed in UTF-8; a console showing code page 932 would
  // turn the Japanese texts into noise.
  SetConsoleOutputCP(CP_UTF8);
#endif
  // --version alone is answered before the parser is built: CLI11 answers
  // it by throwing, and a program's first exception costs more than all the
  // rest of its start.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << Version << '\n';
    return Success;
  }
  tonarik::FailWritesPastTheFileSizeLimit();
  ConvertOptions options;
  std::string output;
  std::string outputDir;
  std::string to;

  CLI::App app(
      "着信メロディの入力コード（コードページ 932 か UTF-8 のテキストファイル）か楽譜を読み、"
      "音符の一覧、押すキーの一覧、問題の一覧、整えたコード、コードファイル、楽譜、音声ファイルか着メロ譜の PDF "
      "を出力します。\n"
      "読める形式: " +
          InputFormatsText() +
          "\n"
          "書き出せる形式: " +
          OutputKindsText() +
          "\n"
          "終了状態: 0 成功、1 --check が問題を見つけたか --verify で違いがあった、2 使い方の誤りか、読めない・書けないファイル"
          "（入力が二つ以上なら一番悪いもの）。\n"
          "--notes、--keys、--check、--code、-o、-O のどれかを一つ以上選びます。",
      "tonarik-convert");
  UseJapaneseLabels(app);
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終わります");
  app.set_version_flag("--version", Version, "版を表示して終わります");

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
  TakesOneOf(app.add_option_function<InputFormat>(
                 "--from", [&options](InputFormat format) { options.from = format; },
                 "入力の形式: midi、mml、rtttl、musicxml、abc、audio（録音）、code（既定は拡張子から、"
                 "MThd で始まれば MIDI、ほかはコード）"),
             FormatNames)
      ->type_name("FORMAT");
  app.add_option("--track", options.track,
                 "MIDI ファイルから読むトラックの番号（1 から。既定はメロディらしいトラック）")
      ->check(NumberFromOne("--track"))
      ->type_name("N");
  app.add_option("--tune", options.tune, "ABC ファイルから読む曲の番号（X: の番号。既定は最初の曲）")
      ->check(NumberFrom("--tune", 0, 999999999))
      ->type_name("N");
  app.add_flag("--notes", options.notes, "音符を一行に一つ、UTF-8 で出力します（例: ファ 高音域 #あり 16分、休 全）");
  app.add_flag("--keys", options.keys,
               "音符を一行に一つ、タブのあとに電話機で押すキーを順に付けて UTF-8 で出力し、"
               "最後の行に押す回数の合計を書きます（例: ミ 低音域 #なし 付点8分<TAB>→ 3×2 *）");
  app.add_flag("--check", options.check,
               "問題を一つずつ「入力:行:列: 説明」の形で出力し、一つでもあれば終了状態 1 で終わります");
  app.add_flag("--verify", options.verify,
               "RECORDING CODE の二つを取り、電話機が CODE を演奏した録音と比べて、違いを一つずつ"
               "「音符の番号<TAB>行:列<TAB>説明」の形で出力し、最後の行に「一致しました（N 音符）」か"
               "「違いが K か所あります」を書きます。一致すれば終了状態 0、違えば 1。推定した電話機のテンポは標準エラーに");
  app.add_flag("--code", options.code, "読めた音符を整えたコードを UTF-8 で出力します");
  app.add_option("-o,--output", output,
                 "書き出すファイル。形式は拡張子から（--to があればそれ）。.txt は窓の保存と同じバイト列、"
                 ".pdf は窓の印刷と同じ着メロ譜です。- は標準出力（MIDI や音声など文字でない形式は端末には出しません）")
      ->type_name("FILE");
  app.add_option("-O,--output-dir", outputDir,
                 "入力ごとに、このフォルダーに「入力の名前.拡張子」で書き出します（--to が要ります）")
      ->type_name("DIR");
  app.add_option("--to", to, "書き出す形式の名前: " + OutputKindNames())
      ->transform(OneOf("--to", OutputKindNameList()))
      ->type_name("FORMAT");
  app.add_option("--title", options.title, "楽譜の曲名（既定は入力の名前から拡張子を除いたもの）")->type_name("TEXT");
  AddAudioOptions(app, options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << UsagePrefix << UsageErrorText(e) << UsageSuffix;
    return Failure;
  }
  if (!output.empty()) options.output = output;
  if (!outputDir.empty()) options.outputDir = outputDir;
  if (!to.empty()) options.to = to;
  options.input = options.inputs.front();
  if (options.verify) {
    if (options.inputs.size() != 2) {
      std::cerr << UsagePrefix << "--verify には録音とコードファイルの二つを指定してください" << UsageSuffix;
      return Failure;
    }
    return RunVerify(options, std::cout, std::cerr);
  }
  options.standardOutputIsTerminal = StandardOutputIsTerminal();
  if (!options.hasAction()) {
    std::cerr << UsagePrefix
              << "出力が選ばれていません: --notes、--keys、--check、--code、-o、-O のどれかを付けてください"
              << UsageSuffix;
    return Failure;
  }
  if (const auto error = CombinationError(options)) {
    std::cerr << UsagePrefix << *error << UsageSuffix;
    return Failure;
  }
  try {
    return RunConvertAll(options, std::cout, std::cerr);
  } catch (const std::exception& error) {
    // Memory running out while reading or writing, in any step.
    std::cerr << "tonarik-convert: " << InputName(options.input) << ": " << tonarik::ExceptionText(error) << '\n';
    return Failure;
  }
}
