// The input formats by their own bytes, the kinds of file no reader takes,
// and the choice between them.
#include "input_formats.h"

#include <algorithm>
#include <cstdint>

#include "utf8.h"

namespace tonarik {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleMark = "\xFF\xFE";
constexpr std::string_view Utf16BigMark = "\xFE\xFF";
constexpr std::string_view Zip = "PK\x03\x04";
constexpr std::string_view EmptyZip = "PK\x05\x06";
// A compressed MusicXML file names its container, or its media type.
constexpr std::string_view MusicXmlContainer = "META-INF/container.xml";
constexpr std::string_view MusicXmlMediaType = "application/vnd.recordare.musicxml";
// The share of control characters above which the start is no text: more
// than a tenth of the first 4 KiB, which no text has.
constexpr std::size_t TextSample = 4096;
constexpr std::size_t NoTextShare = 10;

std::string_view Sample(std::string_view bytes) { return bytes.substr(0, ContentSampleBytes); }

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text after a UTF-8 mark and the blanks before it.
std::string_view TextStart(std::string_view bytes) {
  if (bytes.starts_with(Utf8Mark)) bytes.remove_prefix(Utf8Mark.size());
  while (!bytes.empty() && IsBlankByte(bytes.front())) bytes.remove_prefix(1);
  return bytes;
}

// A RIFF or IFF file's kind, four bytes after its length.
bool IsChunkFile(std::string_view bytes, std::string_view head, std::string_view kind) {
  return bytes.size() >= 12 && bytes.starts_with(head) && bytes.substr(8, 4) == kind;
}

bool IsUtf16(std::string_view bytes) { return bytes.starts_with(Utf16LittleMark) || bytes.starts_with(Utf16BigMark); }

bool IsMidi(std::string_view bytes) { return bytes.starts_with("MThd"); }

bool IsMusicXml(std::string_view bytes) {
  const std::string_view text = TextStart(bytes);
  if (text.starts_with("<?xml") || text.starts_with("<score-partwise") || text.starts_with("<score-timewise") ||
      text.starts_with("<!DOCTYPE score"))
    return true;
  return bytes.starts_with(Zip) && (Sample(bytes).find(MusicXmlContainer) != std::string_view::npos ||
                                    Sample(bytes).find(MusicXmlMediaType) != std::string_view::npos);
}

// A field X: at the start of a line: an ABC tune's first.
bool IsAbc(std::string_view bytes) {
  const std::string_view sample = Sample(bytes);
  if (TextStart(sample).starts_with("X:") || TextStart(sample).starts_with("%abc")) return true;
  return sample.find("\nX:") != std::string_view::npos;
}

// "d=4", "o = 5", "B=125": one of an RTTTL head's settings.
bool IsRtttlSetting(std::string_view setting) {
  const auto trimmed = [](std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  };
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = trimmed(setting.substr(0, equals));
  const std::string_view value = trimmed(setting.substr(equals + 1));
  const bool knownKey = key.size() == 1 && std::string_view("dobDOB").find(key.front()) != std::string_view::npos;
  return knownKey && !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "name:d=4,o=5,b=125:" on the first line: a name, then settings between colons.
bool IsRtttl(std::string_view bytes) {
  std::string_view line = TextStart(Sample(bytes));
  line = line.substr(0, line.find_first_of("\r\n"));
  const std::size_t nameEnd = line.find(':');
  if (nameEnd == std::string_view::npos) return false;
  const std::size_t settingsEnd = line.find(':', nameEnd + 1);
  if (settingsEnd == std::string_view::npos) return false;
  std::string_view settings = line.substr(nameEnd + 1, settingsEnd - nameEnd - 1);
  for (;;) {
    const std::size_t comma = settings.find(',');
    if (!IsRtttlSetting(settings.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    settings.remove_prefix(comma + 1);
  }
}

// An MPEG audio frame's header: the sync bits, a layer, a bit rate and a
// sample rate that exist. (A UTF-16 mark has the sync bits too.)
bool IsMpegFrame(std::string_view bytes) {
  if (bytes.size() < 3 || IsUtf16(bytes)) return false;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const bool sync = byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0;
  const bool layer = ((byte(1) >> 1) & 3) != 0 && ((byte(1) >> 3) & 3) != 1;
  const bool rates = (byte(2) >> 4) != 0xF && ((byte(2) >> 2) & 3) != 3;
  return sync && layer && rates;
}

// The audio files the analysis reads (through libsndfile, which tells them
// by the same marks): WAV, AIFF, FLAC, Ogg (Vorbis and Opus), MP3.
bool IsRecording(std::string_view bytes) {
  return IsChunkFile(bytes, "RIFF", "WAVE") || IsChunkFile(bytes, "FORM", "AIFF") ||
         IsChunkFile(bytes, "FORM", "AIFC") || bytes.starts_with("fLaC") || bytes.starts_with("OggS") ||
         bytes.starts_with("ID3") || IsMpegFrame(bytes);
}

// Kinds of file that no reader takes, by their first bytes.
struct ForeignKind {
  std::string_view name;
  bool (*matches)(std::string_view bytes);
};

constexpr std::array<ForeignKind, 11> ForeignKinds = {{
    {"PDF 文書", [](std::string_view b) { return b.starts_with("%PDF-"); }},
    {"PNG 画像", [](std::string_view b) { return b.starts_with("\x89PNG\r\n\x1A\n"); }},
    {"JPEG 画像", [](std::string_view b) { return b.starts_with("\xFF\xD8\xFF"); }},
    {"GIF 画像", [](std::string_view b) { return b.starts_with("GIF87a") || b.starts_with("GIF89a"); }},
    {"WebP 画像", [](std::string_view b) { return IsChunkFile(b, "RIFF", "WEBP"); }},
    {"AVI 動画", [](std::string_view b) { return IsChunkFile(b, "RIFF", "AVI "); }},
    {"MP4 の音声か動画", [](std::string_view b) { return b.size() >= 12 && b.substr(4, 4) == "ftyp"; }},
    {"zip 圧縮ファイル", [](std::string_view b) { return b.starts_with(Zip) || b.starts_with(EmptyZip); }},
    {"gzip 圧縮ファイル", [](std::string_view b) { return b.starts_with("\x1F\x8B"); }},
    {"7z 圧縮ファイル", [](std::string_view b) { return b.starts_with("7z\xBC\xAF\x27\x1C"); }},
    {"プログラム",
     [](std::string_view b) {
       return b.starts_with(
           "\x7F"
           "ELF");
     }},
}};

constexpr std::string_view NoTextName = "文字ではないデータ";
constexpr std::string_view NoKeyTextName = "コードのキー（0～7、*、→）のない文章";
constexpr std::string_view SeemsToBe = "のようです。";
constexpr std::string_view NotCode = "コードとしては読めません";
constexpr std::string_view NothingToRead = "コードでも、読める楽譜や録音でもありません";

std::u16string Refusal(std::string_view kind, std::string_view why) {
  return FromUtf8(std::string(kind) + std::string(SeemsToBe) + std::string(why)).text;
}

// A character of the sample, one byte at a time, or one UTF-16 code unit
// after its mark.
template <class Visit>
void ForEachUnit(std::string_view sample, Visit visit) {
  if (!IsUtf16(sample)) {
    for (const char c : sample) visit(static_cast<std::uint8_t>(c));
    return;
  }
  const bool little = sample.starts_with(Utf16LittleMark);
  for (std::size_t i = 2; i + 1 < sample.size(); i += 2) {
    const auto first = static_cast<std::uint8_t>(sample[i]);
    const auto second = static_cast<std::uint8_t>(sample[i + 1]);
    visit(little ? static_cast<std::uint16_t>(first | (second << 8))
                 : static_cast<std::uint16_t>((first << 8) | second));
  }
}

bool IsMostlyNoText(std::string_view bytes) {
  std::size_t units = 0;
  std::size_t control = 0;
  ForEachUnit(bytes.substr(0, TextSample), [&](std::uint16_t unit) {
    ++units;
    if ((unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || unit == 0x7F) ++control;
  });
  return control * NoTextShare > units;
}

bool IsCodeKeyUnit(std::uint16_t unit) {
  return (unit >= '0' && unit <= '7') || unit == '*' || (unit >= 0xFF10 && unit <= 0xFF17) || unit == 0xFF0A ||
         unit == 0x2192;
}

// A key of the code (its digits and star, full width or not, its arrow) in
// UTF-8, code page 932 or UTF-16. The ASCII keys are below every code page
// 932 trail byte, so a key found is a key.
bool HasCodeKey(std::string_view sample) {
  if (IsUtf16(sample)) {
    bool found = false;
    ForEachUnit(sample, [&](std::uint16_t unit) { found = found || IsCodeKeyUnit(unit); });
    return found;
  }
  if (sample.find_first_of("01234567*") != std::string_view::npos) return true;
  for (const std::string_view wide : {"\xEF\xBC\x8A", "\xE2\x86\x92", "\x81\x96", "\x81\xA8"})
    if (sample.find(wide) != std::string_view::npos) return true;
  for (char last = '\x90'; last <= '\x97'; ++last)
    if (sample.find(std::string{'\xEF', '\xBC', last}) != std::string_view::npos) return true;
  for (char second = '\x4F'; second <= '\x56'; ++second)
    if (sample.find(std::string{'\x82', second}) != std::string_view::npos) return true;
  return false;
}

// Nothing but blanks (the code's own ideographic space among them, in
// UTF-8, code page 932 or UTF-16).
bool IsBlankText(std::string_view sample) {
  if (IsUtf16(sample)) {
    bool blank = true;
    ForEachUnit(sample, [&](std::uint16_t unit) {
      blank = blank && (unit == 0x3000 || (unit < 0x80 && IsBlankByte(static_cast<char>(unit))));
    });
    return blank;
  }
  for (std::string_view rest = TextStart(sample); !rest.empty(); rest = TextStart(rest)) {
    if (rest.starts_with("\xE3\x80\x80"))
      rest.remove_prefix(3);
    else if (rest.starts_with("\x81\x40"))
      rest.remove_prefix(2);
    else
      return false;
  }
  return true;
}

// The name of the kind `bytes` seem to be, of the melody formats and then
// of the foreign kinds, or nothing.
std::optional<std::string_view> SeemingKind(std::string_view bytes) {
  for (const InputFormatRow& row : InputFormats)
    if (row.ownsBytes && row.ownsBytes(bytes)) return row.shownName;
  for (const ForeignKind& kind : ForeignKinds)
    if (kind.matches(bytes)) return kind.name;
  return std::nullopt;
}

// Why the bytes are no code, as the kind they seem to be; nothing for a code text.
std::optional<std::string_view> NotCodeKind(std::string_view bytes) {
  const std::string_view sample = Sample(bytes);
  for (const ForeignKind& kind : ForeignKinds)
    if (kind.matches(sample)) return kind.name;
  if (IsMostlyNoText(sample)) return SeemingKind(sample).value_or(NoTextName);
  if (IsBlankText(sample) || HasCodeKey(sample)) return std::nullopt;
  return NoKeyTextName;
}

}  // namespace

const std::array<InputFormatRow, 7> InputFormats = {{
    {CodeInput, "code", "コード", "コードのキーのある文字ならコード", nullptr},
    {{MelodyFormat::Midi}, "midi", "MIDI ファイル", "MThd で始まれば MIDI", IsMidi},
    {{MelodyFormat::Mml}, "mml", "MML", "", nullptr},
    {{MelodyFormat::Rtttl}, "rtttl", "RTTTL の着メロ", "「名前:d=4,o=5,b=125:」で始まれば RTTTL", IsRtttl},
    {{MelodyFormat::MusicXml}, "musicxml", "MusicXML の楽譜", "<?xml か MusicXML の zip なら MusicXML", IsMusicXml},
    {{MelodyFormat::Abc}, "abc", "ABC の楽譜", "X: で始まる行があれば ABC", IsAbc},
    {{MelodyFormat::Recording}, "audio", "音声ファイル", "WAV、AIFF、FLAC、Ogg、MP3 の印があれば録音", IsRecording},
}};

const InputFormatRow* InputFormatNamed(std::string_view optionName) {
  for (const InputFormatRow& row : InputFormats)
    if (row.optionName == optionName) return &row;
  return nullptr;
}

std::string InputFormatsText() {
  std::string text = "コード（.txt ほか）";
  for (const auto& row : MelodyFormats) {
    std::string extensions;
    for (std::string_view extension : row.extensions)
      extensions += (extensions.empty() ? "" : " ") + std::string(extension);
    text += "、" + std::string(row.name) + "（" + extensions + "）";
  }
  return text;
}

std::string InputMarksText() {
  std::string text;
  // The code last, as it is chosen: when no other mark is found.
  for (std::size_t i = 1; i <= InputFormats.size(); ++i) {
    const InputFormatRow& row = InputFormats[i % InputFormats.size()];
    if (!row.markText.empty()) text += (text.empty() ? "" : "、") + std::string(row.markText);
  }
  return text;
}

Expected<InputFormat, std::u16string> InputFormatOf(std::string_view fileName, std::string_view bytes) {
  if (const std::optional<MelodyFormat> named = FormatOfFileName(MelodyFormats, fileName)) return InputFormat{named};
  const std::string_view sample = Sample(bytes);
  for (const InputFormatRow& row : InputFormats)
    if (row.ownsBytes && row.ownsBytes(sample)) return row.format;
  if (const std::optional<std::string_view> kind = NotCodeKind(sample))
    return Unexpected(Refusal(*kind, NothingToRead));
  return CodeInput;
}

std::optional<std::u16string> CodeContentRefusal(std::string_view bytes) {
  if (const std::optional<std::string_view> kind = NotCodeKind(bytes)) return Refusal(*kind, NotCode);
  return std::nullopt;
}

}  // namespace tonarik
