// Laying out a code's entries in time and pitch for the piano roll.
#include "roll_layout.h"

#include <algorithm>

#include "note_values.h"

namespace tonarik {

namespace {

RollItem ItemOf(const CodeEntry& entry, std::int64_t start) {
  return {start, LengthSixteenths(entry.note.lengthIndex), SemitoneOf(entry.note).value_or(-1)};
}

void PlaceProblems(RollLayout& layout, const CodeReading& reading) {
  layout.problemTimes.clear();
  layout.problemTimes.reserve(reading.problems.size());
  std::size_t next = 0;  // the first entry after the problem; problems come in order
  for (const CodeProblem& problem : reading.problems) {
    while (next < reading.entries.size() && reading.entries[next].range.first < problem.range.first) ++next;
    layout.problemTimes.push_back(next < layout.items.size() ? layout.items[next].start : layout.totalSixteenths);
  }
}

}  // namespace

RollLayout LayOutRoll(const CodeReading& reading) {
  RollLayout layout;
  layout.items.reserve(reading.entries.size());
  std::int64_t time = 0;
  for (const CodeEntry& entry : reading.entries) {
    layout.items.push_back(ItemOf(entry, time));
    time += layout.items.back().length;
  }
  layout.totalSixteenths = time;
  PlaceProblems(layout, reading);
  return layout;
}

std::int64_t UpdateRollLayout(RollLayout& layout, const CodeReading& reading, std::size_t first, std::size_t before,
                              std::size_t after) {
  auto& items = layout.items;
  first = std::min(first, items.size());
  before = std::min(before, items.size() - first);
  std::int64_t time = first > 0 ? items[first - 1].start + items[first - 1].length : 0;
  const std::int64_t oldEnd = first + before < items.size() ? items[first + before].start : layout.totalSixteenths;
  std::vector<RollItem> fresh;
  fresh.reserve(after);
  for (std::size_t i = first; i < first + after; ++i) {
    fresh.push_back(ItemOf(reading.entries[i], time));
    time += fresh.back().length;
  }
  const auto at = items.begin() + static_cast<std::ptrdiff_t>(first);
  items.erase(at, at + static_cast<std::ptrdiff_t>(before));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
  const std::int64_t shift = time - oldEnd;
  if (shift != 0)
    for (auto item = items.begin() + static_cast<std::ptrdiff_t>(first + after); item != items.end(); ++item)
      item->start += shift;
  layout.totalSixteenths += shift;
  if (!reading.problems.empty() || !layout.problemTimes.empty()) PlaceProblems(layout, reading);
  return shift;
}

std::size_t FirstItemEndingAfter(const RollLayout& layout, std::int64_t time) {
  const auto found = std::partition_point(layout.items.begin(), layout.items.end(),
                                          [&](const RollItem& item) { return item.start + item.length <= time; });
  return static_cast<std::size_t>(found - layout.items.begin());
}

}  // namespace tonarik
