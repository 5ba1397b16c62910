// Tests of reading code page 932 bytes back into text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "code_file.h"
#include "worked_example.h"

namespace tonarik {
namespace {

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
  std::size_t invalidSequences;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class CodeFileDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CodeFileDecoding, DecodesAndCounts) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(CodeFileText(c.bytes).value(), (DecodedText{std::u16string(c.text), c.invalidSequences}));
}

using namespace std::string_view_literals;

// glibc's CP932 refuses 0x80, 0xA0 and 0xFD-0xFF, which Windows reads as
// U+0080 and private-use characters; both platforms read them as Windows
// does, the reverse of what the save writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeFileDecoding,
    ::testing::Values(DecodeCase{"Empty", "", u"", 0},
                      DecodeCase{"WorkedExample", testing::WorkedExampleBytes(), testing::WorkedExampleCode, 0},
                      DecodeCase{"KanaAndKanji", "\x83\x68\x8B\x78\x89\xB9\x88\xE6\xB1", u"ド休音域ｱ", 0},
                      DecodeCase{"NecAndIbmExtensions", "\x87\x40\xFB\xFC\xED\x40", u"①髙纊", 0},
                      DecodeCase{"UserDefinedAreaIsPrivateUse", "\xF0\x40", u"\uE000", 0},
                      DecodeCase{"WindowsReadingOfAmbiguousCodes", "\x81\x60\x81\x5C\x81\x7C\x5C\x7E", u"～―－\\~", 0},
                      DecodeCase{"NulIsACharacter",
                                 "1\0"
                                 "2"sv,
                                 u"1\u00002"sv, 0},
                      DecodeCase{"LoneLeadByteAtEnd", "1\x81", u"1\uFFFD", 1},
                      DecodeCase{"WindowsSingleBytes",
                                 "\x80"
                                 "1\xA0"
                                 "2\xFD\xFE\xFF",
                                 u"\u00801\uF8F02\uF8F1\uF8F2\uF8F3", 0},
                      DecodeCase{"InvalidTrailByteIsReadAfresh",
                                 "\x81\x31\x81\x7F"
                                 "2",
                                 u"\uFFFD1\uFFFD\u007F2", 2},
                      DecodeCase{"LeadByteBeforeLineBreak", "1\x81\r\n2", u"1\uFFFD\n2", 1},
                      DecodeCase{"UnassignedCodeIsOneSequence",
                                 "1\x85\x40"
                                 "2\xEB\x40",
                                 u"1\uFFFD2\uFFFD", 2},
                      DecodeCase{"CrLfAndLoneCrBecomeLf", "1\r\n2\r3\n4\r\r\n5\r", u"1\n2\n3\n4\n\n5\n", 0},
                      DecodeCase{"InvalidInsideLongRunKeepsTheRest",
                                 "\x81\x40\x81\x40\x85\x40\x81\x40"
                                 "1",
                                 u"\u3000\u3000\uFFFD\u30001", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeFileText, ReadsBackWhatCodeFileBytesWrote) {
  const std::u16string text = u"1　　→　　1\n*×2　　ド休①\n\n0　　*×4\u0080\uF8F0\uF8F3";
  EXPECT_EQ(CodeFileText(CodeFileBytes(text).value()).value(), (DecodedText{text, 0}));
}

}  // namespace
}  // namespace tonarik
