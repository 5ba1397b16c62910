#pragma once
// What a file given to the program is read as: the code, or one of the
// melody formats of MelodyFormats. One row per input format says what the
// tool's --from calls it and how its own bytes are known whatever the
// file's name (MThd, <?xml, a zip's mark, ABC's X:, an RTTTL head, the code's
// keys); a second table names the kinds of file no reader takes, so a
// refusal says what the file seems to be. The window's 開く and 読み込み and
// the tool all decide here.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "expected.h"
#include "file_formats.h"

namespace tonarik {

// What an input is read as: a melody format, or (nothing) the code.
struct InputFormat {
  std::optional<MelodyFormat> melody;

  bool isCode() const { return !melody; }
  bool operator==(const InputFormat&) const = default;
};

inline constexpr InputFormat CodeInput{};

struct InputFormatRow {
  InputFormat format;
  std::string_view optionName;  // what --from takes: "midi", "code"
  std::string_view shownName;   // in messages and the help: "MIDI", "コード"
  std::string_view markText;    // how its bytes are known, for the help; "" when they are not
  // Whether `sample`, the start of a file, is this format's own. Null for a
  // format whose bytes carry no mark (MML) and for the code, which is what a
  // text with a key of it and no other mark is.
  bool (*ownsBytes)(std::string_view sample);
};

// How much of a file's start the marks and the text are judged by.
inline constexpr std::size_t ContentSampleBytes = std::size_t{64} * 1024;

// The code first, then the melody formats in the order of MelodyFormats.
extern const std::array<InputFormatRow, 7> InputFormats;

// The row --from NAME names (lower case), or nothing.
const InputFormatRow* InputFormatNamed(std::string_view optionName);

// "コード（.txt ほか）、MIDI（.mid .midi）、…", the formats and their extensions.
std::string InputFormatsText();

// How a file without a known extension is read, for the help: "MThd で
// 始まれば MIDI、…、コードのキーのある文字ならコード".
std::string InputMarksText();

// What `bytes` are to be read as: the melody format their file name's
// extension names; else a melody format whose own bytes they are; else the
// code, when they are a text with a key of the code (or empty, or blanks
// alone). Else the one line that says what they seem to be.
Expected<InputFormat, std::u16string> InputFormatOf(std::string_view fileName, std::string_view bytes);

// Why `bytes` given as code cannot be code: they are mostly no text, or a
// kind of file that is no text (a PDF), or a text with no key of the code
// in it; the line says what they seem to be. Nothing when the code reader
// is to read them: any text with a key, however many problems it has.
std::optional<std::u16string> CodeContentRefusal(std::string_view bytes);

}  // namespace tonarik
