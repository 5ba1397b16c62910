// Tests of writing a code text as code page 932 with CR LF line breaks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "code_file.h"
#include "shift_jis.h"
#include "worked_example.h"

namespace tonarik {
namespace {

// Bytes written as spaced hex, "31 81 40", so a failure shows where it goes wrong.
std::string Hex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += Digits[b >> 4];
    out += Digits[b & 0xF];
  }
  return out;
}

using testing::WorkedExampleCode;
using testing::WorkedExampleHex;

struct ConversionCase {
  const char* name;
  std::u16string_view text;
  std::string_view expectedHex;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ToCodePage932Cases : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ToCodePage932Cases, GivesExactBytes) {
  EXPECT_EQ(Hex(ToCodePage932(GetParam().text).value()), GetParam().expectedHex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToCodePage932Cases,
    ::testing::Values(ConversionCase{"Empty", u"", ""},
                      ConversionCase{"ComposerSymbols", u"×→\u3000", "81 7E 81 A8 81 40"},
                      ConversionCase{"AsciiStaysSingleBytes", u"0123456789*-", "30 31 32 33 34 35 36 37 38 39 2A 2D"},
                      ConversionCase{"WorkedExample", WorkedExampleCode, WorkedExampleHex},
                      ConversionCase{"KanaAndKanji", u"ド休音域ｱ", "83 68 8B 78 89 B9 88 E6 B1"},
                      // Windows' own extensions, which plain Shift_JIS lacks.
                      ConversionCase{"NecAndIbmExtensions", u"①髙", "87 40 FB FC"},
                      ConversionCase{"LackingCharactersBecomeOneQuestionMarkEach", u"ß€é", "3F 3F 3F"},
                      ConversionCase{"ConversionGoesOnAfterALackingCharacter", u"1€2ß3", "31 3F 32 3F 33"},
                      // Look-alikes that a converter may map one way only are lacking too;
                      // their code page 932 counterparts keep their own bytes.
                      ConversionCase{"OneWayLookAlikesAreLacking", u"1¥〜−‖¢£¬—‾2", "31 3F 3F 3F 3F 3F 3F 3F 3F 3F 32"},
                      ConversionCase{"TheirCounterpartsAreKept", u"＼～－∥￠￡￢―",
                                     "81 5F 81 60 81 7C 81 61 81 91 81 92 81 CA 81 5C"},
                      // Settled where they stand: the bytes around them stay in step.
                      ConversionCase{"LookAlikesAmongTwoByteCharacters", u"ド¥ド〜ｱ", "83 68 3F 83 68 3F B1"},
                      ConversionCase{"LackingAndLookAlikeSideBySide", u"é¥é1", "3F 3F 3F 31"},
                      // Mapped one to one by Windows, and so written on every platform.
                      ConversionCase{"WindowsSingleBytes", u"1\u0080\uF8F0\uF8F1\uF8F2\uF8F3ド",
                                     "31 80 A0 FD FE FF 83 68"},
                      ConversionCase{"SurrogatePairIsOneCharacter", u"1😀2", "31 3F 32"},
                      ConversionCase{"LoneHighSurrogate",
                                     u"1\xD83D"
                                     u"2",
                                     "31 3F 32"},
                      ConversionCase{"LoneLowSurrogate",
                                     u"1\xDE00"
                                     u"2",
                                     "31 3F 32"},
                      ConversionCase{"HighSurrogateAtTheEnd", u"1\xD83D", "31 3F"},
                      ConversionCase{"SwappedPairIsTwoLoneHalves", u"\xDE00\xD83D", "3F 3F"},
                      // A leading U+FEFF is a character of the text, never a byte-order mark.
                      ConversionCase{"ByteOrderMarkIsNotInterpreted", u"\uFEFF1", "3F 31"}),
    [](const auto& info) { return std::string(info.param.name); });

// ASCII, U+3000, "×" and "→" are converted without reading the system's
// converter: each must still be written as bytes that read back as itself.
TEST(ToCodePage932, CharactersOfComposedCodeReadBackAsThemselves) {
  std::u16string text = u"\u3000×→";
  for (char16_t c = 0; c < 0x80; ++c) text += c;
  const std::string bytes = ToCodePage932(text).value();
  EXPECT_EQ(bytes.size(), text.size() + 3);
  EXPECT_EQ(FromCodePage932(bytes).value().text, text);
}

// Told from the bytes alone: no other code of the page reads as U+3000,
// "×" or "→", and a pair of bytes counts only where a character starts.
TEST(CodePage932Holds, FindsACharacterByItsOwnBytesOnly) {
  std::string codes;
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if ((lead <= 0x9F || lead >= 0xE0) && trail != 0x7F) {
        codes += static_cast<char>(lead);
        codes += static_cast<char>(trail);
      }
  // One unit for each code, assigned or not.
  const std::u16string text = FromCodePage932(codes).value().text;
  ASSERT_EQ(text.size() * 2, codes.size());
  std::string readAsCode;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\u3000' || text[i] == u'×' || text[i] == u'→') readAsCode += codes.substr(2 * i, 2);
  EXPECT_EQ(Hex(readAsCode), "81 40 81 7E 81 A8");

  EXPECT_TRUE(CodePage932Holds("1\x81\x40", u"\u3000"));
  EXPECT_FALSE(CodePage932Holds("\x88\x81\x40", u"\u3000"));  // 88 81, then "@"
  EXPECT_TRUE(CodePage932Holds("\x88\x81\x81\x7E", u"\u3000×"));
  EXPECT_FALSE(CodePage932Holds("12*", u"\u3000×→"));
}

struct LineBreakCase {
  const char* name;
  std::u16string_view text;
  std::u16string_view expected;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class CrLfLineBreaks : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(CrLfLineBreaks, EveryBreakAsCrLf) { EXPECT_EQ(WithCrLfLineBreaks(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CrLfLineBreaks,
    ::testing::Values(LineBreakCase{"Empty", u"", u""}, LineBreakCase{"NoBreak", u"1　　", u"1　　"},
                      LineBreakCase{"LineFeed", u"1\n2", u"1\r\n2"},
                      LineBreakCase{"CrLfStaysOnePair", u"1\r\n2", u"1\r\n2"},
                      LineBreakCase{"LoneCarriageReturn", u"1\r2", u"1\r\n2"},
                      LineBreakCase{"LineSeparator", u"1\u20282", u"1\r\n2"},
                      LineBreakCase{"ParagraphSeparator", u"1\u20292", u"1\r\n2"},
                      LineBreakCase{"EmptyLinesKept", u"\n\n", u"\r\n\r\n"},
                      LineBreakCase{"LineFeedThenCarriageReturnAreTwoBreaks", u"1\n\r2", u"1\r\n\r\n2"},
                      LineBreakCase{"CarriageReturnThenCrLf", u"1\r\r\n2", u"1\r\n\r\n2"},
                      LineBreakCase{"TrailingBreakKeptNothingAdded", u"1\n", u"1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeFileBytes, HoldExactlyTheTextWithoutBomOrTrailingLineEnd) {
  EXPECT_EQ(Hex(CodeFileBytes(WorkedExampleCode).value()), WorkedExampleHex);
  EXPECT_EQ(CodeFileBytes(u"").value(), "");
  EXPECT_EQ(Hex(CodeFileBytes(u"1　　\n→　　1\n").value()), "31 81 40 81 40 0D 0A 81 A8 81 40 81 40 31 0D 0A");
}

TEST(CodeFileBytes, LineBreakNextToLackingCharacter) { EXPECT_EQ(CodeFileBytes(u"€\n😀").value(), "?\r\n?"); }

// Far more text than any single conversion step, with lacking characters
// spread through it, so run boundaries and substitutions meet.
TEST(CodeFileBytes, LongTextKeepsEveryCharacter) {
  std::u16string text;
  std::string expected;
  for (int i = 0; i < 50'000; ++i) {
    text += u"1×2\u3000€😀\n";
    expected +=
        "1\x81\x7e"
        "2\x81\x40??\r\n";
  }
  EXPECT_EQ(CodeFileBytes(text).value(), expected);
}

}  // namespace
}  // namespace tonarik
