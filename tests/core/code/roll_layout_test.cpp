// Tests of the piano roll's layout of a code.
#include "roll_layout.h"

#include <gtest/gtest.h>

#include "code_reader.h"

namespace tonarik {
namespace {

TEST(LayOutRoll, TimesPitchesRestsAndProblems) {
  // ド 4分, ミ 低音域 8分, 休 全, ファ# 高音域 16分, with two problems.
  const RollLayout layout = LayOutRoll(ReadCode(u"1　　Q　　3×2　　*×2　　0　　*×4\n4×6　　*×3　　#"));
  const std::vector<RollItem> items = {{0, 4, 12}, {4, 2, 4}, {6, 16, -1}, {22, 1, 30}};
  EXPECT_EQ(layout.items, items);
  EXPECT_EQ(layout.totalSixteenths, 23);
  // "Q" stands where ミ starts, "#" after the last entry.
  EXPECT_EQ(layout.problemTimes, (std::vector<std::int64_t>{4, 23}));
}

TEST(FirstItemEndingAfter, FindsWhereAViewBegins) {
  const RollLayout layout = LayOutRoll(ReadCode(u"1　　3　　*×4　　5"));  // 0-4, 4-20, 20-24
  struct Case {
    std::int64_t time;
    std::size_t index;
  };
  const Case cases[] = {{-5, 0}, {0, 0}, {3, 0}, {4, 1}, {19, 1}, {20, 2}, {23, 2}, {24, 3}, {1000, 3}};
  for (const Case& c : cases) EXPECT_EQ(FirstItemEndingAfter(layout, c.time), c.index) << c.time;
  EXPECT_EQ(FirstItemEndingAfter(RollLayout{}, 0), 0u);
}

}  // namespace
}  // namespace tonarik
