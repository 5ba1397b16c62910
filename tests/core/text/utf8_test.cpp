// Tests of UTF-8 to and from UTF-16.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "utf8.h"

namespace tonarik {
namespace {

struct Utf8Case {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
  std::size_t invalidSequences;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class FromUtf8Text : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(FromUtf8Text, DecodesAndCounts) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(FromUtf8(c.bytes), (DecodedText{std::u16string(c.text), c.invalidSequences}));
  // Between ASCII, long enough that the room is counted a word at a time.
  const std::string pad = "12345678";
  const std::u16string padText = u"12345678";
  EXPECT_EQ(FromUtf8(pad + std::string(c.bytes) + pad),
            (DecodedText{padText + std::u16string(c.text) + padText, c.invalidSequences}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf8Text,
    ::testing::Values(Utf8Case{"Code", "1\xE3\x80\x80\xC3\x97\xE2\x86\x92", u"1\u3000×→", 0},
                      Utf8Case{"OutsideTheBmpIsASurrogatePair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5", 0},
                      Utf8Case{"ByteOrderMarkKept",
                               "\xEF\xBB\xBF"
                               "1",
                               u"\uFEFF1", 0},
                      Utf8Case{"StrayContinuationAndBadLeads",
                               "\x80"
                               "1\xC0\xAF\xFF",
                               u"\uFFFD1\uFFFD\uFFFD\uFFFD", 4},
                      Utf8Case{"StrayContinuationsPastTheCountedRoom",
                               "\xE3\x80\x80\x80\x80\x80\x80"
                               "1",
                               u"\u3000\uFFFD\uFFFD\uFFFD\uFFFD1", 4},
                      Utf8Case{"TruncatedSequenceIsOne",
                               "\xE3\x80"
                               "1\xF0\x9F\x8E",
                               u"\uFFFD1\uFFFD", 2},
                      Utf8Case{"SurrogateAndOverlongRefused", "\xED\xA0\x80\xE0\x80\x80",
                               u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 6},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToUtf8, WritesPairsAndReplacesLoneHalves) {
  EXPECT_EQ(ToUtf8(u"ファ 休\U0001F3B5"), "\xE3\x83\x95\xE3\x82\xA1 \xE4\xBC\x91\xF0\x9F\x8E\xB5");
  const char16_t lone[] = {u'1', 0xD800, u'2', 0xDC00};
  EXPECT_EQ(ToUtf8(std::u16string_view(lone, 4)),
            "1\xEF\xBF\xBD"
            "2\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tonarik

// The check without decoding must agree with the decoder on every short
// sequence of the bytes where the rules change (and every pair of bytes),
// after ASCII long enough for the eight-byte steps and before a last byte.
TEST(IsWellFormedUtf8, AgreesWithTheDecoder) {
  const std::string edges = {'\x00', 'A',    '\x7F', '\x80', '\x8F', '\x90', '\x9F', '\xA0', '\xBF',
                             '\xC0', '\xC1', '\xC2', '\xDF', '\xE0', '\xE1', '\xEC', '\xED', '\xEE',
                             '\xEF', '\xF0', '\xF1', '\xF3', '\xF4', '\xF5', '\xFF'};
  const auto agrees = [](const std::string& bytes) {
    return tonarik::IsWellFormedUtf8(bytes) == (tonarik::FromUtf8(bytes).invalidSequences == 0);
  };
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      ASSERT_TRUE(agrees(pair)) << first << ' ' << second;
    }
  for (const char a : edges)
    for (const char b : edges)
      for (const char c : edges)
        for (const char d : edges) {
          const std::string four = {a, b, c, d};
          ASSERT_TRUE(agrees(four));
          ASSERT_TRUE(agrees("123456789" + four + "X"));
          ASSERT_TRUE(agrees(four.substr(0, 3)));
        }
}
