// What a file is read as, by its name and then its bytes, and what is refused.
#include "input_formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "utf8.h"

namespace tonarik {
namespace {

const std::string NotRead = "のようです。コードでも、読める楽譜や録音でもありません";

TEST(InputFormatOf, ByTheNameThenByTheBytes) {
  struct Row {
    const char* name;
    std::string fileName;
    std::string bytes;
    std::optional<MelodyFormat> melody;  // nothing: the code, unless refused
    std::string refusal = {};
  };
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  const Row rows[] = {
      {"an extension names the format whatever the bytes", "a.MID", "1 2 3", MelodyFormat::Midi},
      {"MIDI in a .txt", "a.txt", std::string("MThd\0\0\0\x06", 8), MelodyFormat::Midi},
      {"RTTTL head in a .txt", "a.txt", "Tune:d=4,o=5,b=100:c,d,e", MelodyFormat::Rtttl},
      {"RTTTL head with blanks and capitals", "a", "\xEF\xBB\xBF Tune : D = 8 , B=63:c", MelodyFormat::Rtttl},
      {"a colon line that is no RTTTL head", "a.txt", "1: 2:3", std::nullopt},
      {"ABC after a comment", "a.txt", "%abc-2.1\n\nX:1\nK:C\nCDE\n", MelodyFormat::Abc},
      {"MusicXML after a mark", "score", "\xEF\xBB\xBF<?xml version=\"1.0\"?><score-partwise/>",
       MelodyFormat::MusicXml},
      {"compressed MusicXML", "score", std::string("PK\x03\x04", 4) + std::string(26, '\0') + "META-INF/container.xml",
       MelodyFormat::MusicXml},
      {"WAV", "take", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(64, '\0'), MelodyFormat::Recording},
      {"FLAC", "take", "fLaC" + binary, MelodyFormat::Recording},
      {"AIFF", "take",
       std::string("FORM\0\0\0\x40"
                   "AIFFCOMM",
                   16) +
           binary,
       MelodyFormat::Recording},
      {"MP3 with its tag", "take", "ID3\x04" + binary, MelodyFormat::Recording},
      {"MP3 frame", "take", "\xFF\xFB\x90\x64" + binary, MelodyFormat::Recording},
      {"code", "a.txt", "4×6　　*×3　　1", std::nullopt},
      {"code with many problems", "a.txt", "1 hello 2 world", std::nullopt},
      {"code page 932 full-width keys", "a.txt", "\x82\x50\x81\x40\x81\x96", std::nullopt},
      {"UTF-16 code after its mark", "a.txt",
       std::string("\xFF\xFE"
                   "1\0 \0"
                   "2\0",
                   8),
       std::nullopt},
      {"empty", "a.txt", "", std::nullopt},
      {"blanks alone", "a.txt", " \r\n\t\xE3\x80\x80", std::nullopt},
      {"MML has no mark of its own", "a.txt", "t120 o4 l8 cdefgab", std::nullopt},
      {"PDF", "a.txt", "%PDF-1.4\n1 0 obj << /Length 5 >>\n", std::nullopt, "PDF 文書"},
      {"PNG", "a.txt", "\x89PNG\r\n\x1A\n" + binary, std::nullopt, "PNG 画像"},
      {"JPEG", "a", "\xFF\xD8\xFF\xE0" + binary, std::nullopt, "JPEG 画像"},
      {"zip that is no score", "a.txt", std::string("PK\x03\x04", 4) + "word/document.xml", std::nullopt,
       "zip 圧縮ファイル"},
      {"MP4", "a",
       std::string("\0\0\0\x20"
                   "ftypM4A ",
                   12) +
           binary,
       std::nullopt, "MP4 の音声か動画"},
      {"other data", "a.txt", binary + binary, std::nullopt, "文字ではないデータ"},
      {"UTF-16 without its mark", "a.txt",
       std::string("1\0 \0"
                   "2\0 \0",
                   8),
       std::nullopt, "文字ではないデータ"},
      {"a text with no key", "a.txt", "Hello, world.\nこんにちは\n", std::nullopt,
       "コードのキー（0～7、*、→）のない文章"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Expected<InputFormat, std::u16string> format = InputFormatOf(row.fileName, row.bytes);
    if (!row.refusal.empty()) {
      ASSERT_FALSE(format);
      EXPECT_EQ(ToUtf8(format.error()), row.refusal + NotRead);
    } else {
      ASSERT_TRUE(format) << ToUtf8(format.error());
      EXPECT_EQ(format->melody, row.melody);
    }
  }
}

// Given as code: only what is no text, or no code text, is refused; a
// text melody read as code is the caller's choice.
TEST(CodeContentRefusal, SaysWhatTheBytesSeemToBe) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string refusal;  // "" when read as code
  };
  const Row rows[] = {
      {"MIDI", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18),
       "MIDI ファイルのようです。コードとしては読めません"},
      {"PDF", "%PDF-1.4\n1 2 3", "PDF 文書のようです。コードとしては読めません"},
      {"RTTTL text", "Tune:d=4,o=5,b=100:c,d,e", ""},
      {"code", "1　　2", ""},
      {"no key", "abc", "コードのキー（0～7、*、→）のない文章のようです。コードとしては読めません"},
  };
  for (const Row& row : rows) {
    const std::optional<std::u16string> refusal = CodeContentRefusal(row.bytes);
    EXPECT_EQ(refusal ? ToUtf8(*refusal) : std::string(), row.refusal) << row.name;
  }
}

// The help of --from comes from the same rows.
TEST(InputFormatRows, NameEveryFormatOnceAndTheirMarks) {
  for (const auto& melody : MelodyFormats) {
    int rows = 0;
    for (const InputFormatRow& row : InputFormats) rows += row.format.melody == melody.format ? 1 : 0;
    EXPECT_EQ(rows, 1) << melody.name;
  }
  EXPECT_EQ(InputFormatNamed("audio")->format.melody, MelodyFormat::Recording);
  EXPECT_TRUE(InputFormatNamed("code")->format.isCode());
  EXPECT_EQ(InputFormatNamed("wav"), nullptr);
  EXPECT_TRUE(InputMarksText().starts_with("MThd で始まれば MIDI、"));
  EXPECT_TRUE(InputMarksText().ends_with("、コードのキーのある文字ならコード"));
}

}  // namespace
}  // namespace tonarik
