#pragma once
// Where the entries of a code lie in time and pitch, as the piano roll
// draws them: in sixteenth notes from the start, and by semitone from C3.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "code_reader.h"

namespace tonarik {

struct RollItem {
  std::int64_t start = 0;  // in sixteenth notes
  int length = 0;          // in sixteenth notes
  int semitone = -1;       // 0 is C3; -1 for a rest

  bool operator==(const RollItem&) const = default;
};

struct RollLayout {
  std::vector<RollItem> items;             // one per entry, in order
  std::vector<std::int64_t> problemTimes;  // one per problem: where it stands in time
  std::int64_t totalSixteenths = 0;

  bool operator==(const RollLayout&) const = default;
};

// A problem stands at the start of the first entry after it (at the end
// when none follows).
RollLayout LayOutRoll(const CodeReading& reading);

// `layout`, made for a reading whose entries first…first+before-1 have
// become entries first…first+after-1 of `reading`, made to match it: those
// items laid out again and the ones after them moved. How far they moved,
// in sixteenths.
std::int64_t UpdateRollLayout(RollLayout& layout, const CodeReading& reading, std::size_t first, std::size_t before,
                              std::size_t after);

// The index of the first item that ends after `time`, or the count when none
// does: where drawing a view that starts at `time` begins.
std::size_t FirstItemEndingAfter(const RollLayout& layout, std::int64_t time);

}  // namespace tonarik
