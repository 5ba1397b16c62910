// Tests of choosing a code text's encoding.
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tonarik {
namespace {

TEST(ChooseTextEncoding, MarkThenContentThenTheUsualEncoding) {
  using enum TextEncoding;
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding otherwise;
    EncodingChoice choice;
    std::u16string text;
  };
  const Case cases[] = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "1\xE3\x80\x80*",
       CodePage932,
       {Utf8, 3, false},
       u"1　*"},
      {"UTF-16 little-endian mark",
       std::string("\xFF\xFE"
                   "1\0\x00\x30\x92\x21",
                   8),
       CodePage932,
       {Utf16LittleEndian, 2, false},
       u"1　→"},
      {"UTF-16 big-endian mark",
       std::string("\xFE\xFF\0"
                   "1\x21\x92",
                   6),
       CodePage932,
       {Utf16BigEndian, 2, false},
       u"1→"},
      {"UTF-16 with a byte left over",
       std::string("\xFF\xFE"
                   "1\0"
                   "2",
                   5),
       CodePage932,
       {Utf16LittleEndian, 2, false},
       u"1\uFFFD"},
      {"UTF-8 code without a mark",
       "1\xE3\x80\x80"
       "2\xC3\x97"
       "2",
       CodePage932,
       {Utf8, 0, true},
       u"1　2×2"},
      {"code page 932 code",
       "1\x81\x40"
       "2\x81\x7E"
       "2\x81\xA8",
       CodePage932,
       {CodePage932, 0, false},
       u"1　2×2→"},
      {"ASCII alone stays what it was", "1 2*x2", CodePage932, {CodePage932, 0, false}, u"1 2*x2"},
      {"UTF-8 without the code's characters decides nothing",
       "1 \xE3\x83\x89",
       CodePage932,
       {CodePage932, 0, false},
       u"1 \u7E5D\uFFFD"},
      // U+3000 and "ぁ@" in UTF-8 are 繲 U+0080 繺 U+3000 in code page 932.
      {"UTF-8 that code page 932 reads as code too stays code page 932",
       "\xE3\x80\x80\xE3\x81\x81@",
       CodePage932,
       {CodePage932, 0, false},
       u"\u7E32\u0080\u7E3A\u3000"},
      // Longer than a piece of the UTF-8 check.
      {"a code character past the first piece",
       std::string(40'000, '1') + "\xE3\x80\x80",
       CodePage932,
       {Utf8, 0, true},
       std::u16string(40'000, u'1') + u"　"},
      {"an ill-formed byte past the first piece",
       std::string(40'000, '1') + "\xE3\x80\x80\xFF",
       CodePage932,
       {CodePage932, 0, false},
       std::u16string(40'000, u'1') + u"\u7E32\u0080\uF8F3"},
      {"UTF-8 asked for: no note",
       "1\xE3\x80\x80"
       "2",
       Utf8,
       {Utf8, 0, false},
       u"1　2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EncodingChoice choice = ChooseTextEncoding(c.bytes, c.otherwise);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(DecodeText(c.bytes, choice).value().text, c.text);
  }
}

}  // namespace
}  // namespace tonarik
