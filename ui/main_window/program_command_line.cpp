// The program's --help and --version, answered without a display.
#include "program_command_line.h"

namespace tonarik {
namespace {

constexpr std::string_view VersionText = "tonarik " TONARIK_RELEASE "\n";
// In the shape help2man reads: a description, then the options, each an
// indented line with its explanation.
constexpr std::string_view HelpText =
    "使い方: tonarik [オプション] [ファイル]\n"
    "着信メロディの入力コードを作る窓を開きます。音の高さ、半音、音域、長さを選んで「入力」を押すと、"
    "その音符のキーの押し方が「完成コード」に加わります。コードはシフト JIS のテキストファイルに保存でき、"
    "MIDI、MusicXML、ABC、MML、RTTTL の楽譜や歌った録音から読み込むことも、再生、音声ファイルへの書き出し、"
    "着メロ譜の印刷、ピアノロールでの編集、入力ガイドでの一キーずつの案内もできます。\n"
    "ファイルを与えると、名前から楽譜や録音と分かるものは「読み込み」と同じく読み込み、"
    "ほかのファイルはコードファイルとして「開く」と同じく開きます。\n"
    "窓のない変換は tonarik-convert が行います。ヘルプは「ヘルプ > 目次」で開く help.chm にあります。\n"
    "\n"
    "オプション:\n"
    "  -h, --help     この説明を表示して終わります\n"
    "  --version      版を表示して終わります\n";

}  // namespace

std::optional<std::string> ProgramCommandLineAnswer(const std::vector<std::string_view>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help" || arguments[0] == "-h") return std::string(HelpText);
  if (arguments[0] == "--version") return std::string(VersionText);
  return std::nullopt;
}

}  // namespace tonarik
