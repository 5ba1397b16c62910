// Laying out a code's entries in time and pitch for the piano roll.
#include "roll_layout.h"

#include <algorithm>

#include "note_values.h"

namespace tonarik {

RollLayout LayOutRoll(const CodeReading& reading) {
  RollLayout layout;
  layout.items.reserve(reading.entries.size());
  std::int64_t time = 0;
  for (const CodeEntry& entry : reading.entries) {
    const int length = LengthSixteenths(entry.note.lengthIndex);
    layout.items.push_back({time, length, SemitoneOf(entry.note).value_or(-1)});
    time += length;
  }
  layout.totalSixteenths = time;

  layout.problemTimes.reserve(reading.problems.size());
  std::size_t next = 0;  // the first entry after the problem; problems come in order
  for (const CodeProblem& problem : reading.problems) {
    while (next < reading.entries.size() && reading.entries[next].range.first < problem.range.first) ++next;
    layout.problemTimes.push_back(next < layout.items.size() ? layout.items[next].start : time);
  }
  return layout;
}

std::size_t FirstItemEndingAfter(const RollLayout& layout, std::int64_t time) {
  const auto found = std::partition_point(layout.items.begin(), layout.items.end(),
                                          [&](const RollItem& item) { return item.start + item.length <= time; });
  return static_cast<std::size_t>(found - layout.items.begin());
}

}  // namespace tonarik
