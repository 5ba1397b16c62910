// The typing guide's bookkeeping: the entry after an edit, the problem told
// at an entry, the presses before each entry.
#include "typing_guide_steps.h"

#include <algorithm>

namespace tonarik {
namespace {

std::int64_t Start(const CodeEntry& entry) { return static_cast<std::int64_t>(entry.range.first); }
std::int64_t Width(const CodeEntry& entry) {
  return static_cast<std::int64_t>(entry.range.last) - static_cast<std::int64_t>(entry.range.first);
}

}  // namespace

int EntryAfterEdit(std::span<const CodeEntry> before, std::span<const CodeEntry> after, int current) {
  if (after.empty()) return -1;
  if (current < 0 || before.empty()) return 0;
  const std::size_t common = std::min(before.size(), after.size());
  // The entries before the edit are where they were.
  std::size_t prefix = 0;
  while (prefix < common && before[prefix] == after[prefix]) ++prefix;
  // Those after it all moved by the same distance, the last entry's.
  const std::int64_t shift = Start(after.back()) - Start(before.back());
  std::size_t suffix = 0;
  while (suffix < common - prefix) {
    const CodeEntry& old = before[before.size() - 1 - suffix];
    const CodeEntry& now = after[after.size() - 1 - suffix];
    if (old.note != now.note || Start(now) - Start(old) != shift || Width(now) != Width(old)) break;
    ++suffix;
  }
  const auto index = static_cast<std::size_t>(current);
  const auto last = static_cast<int>(after.size()) - 1;
  if (index < prefix) return current;
  if (index >= before.size() - suffix) return std::min(last, static_cast<int>(index + after.size() - before.size()));
  // Inside the edit: the entry now at the same place of the edited part, or
  // the first after it where the part lost entries.
  const std::size_t changedEnd = after.size() - suffix;
  return std::min(last, static_cast<int>(std::min(index, changedEnd > prefix ? changedEnd - 1 : prefix)));
}

std::vector<int> FirstProblemOfEntries(const CodeReading& reading) {
  std::vector<int> first(reading.entries.size(), -1);
  if (first.empty()) return first;
  std::size_t entry = 0;
  for (std::size_t p = 0; p < reading.problems.size(); ++p) {
    const std::size_t at = reading.problems[p].range.first;
    while (entry + 1 < reading.entries.size() && reading.entries[entry].range.last < at) ++entry;
    if (first[entry] < 0) first[entry] = static_cast<int>(p);
  }
  return first;
}

std::vector<std::int64_t> PressesBefore(std::span<const EntryPresses> entries) {
  std::vector<std::int64_t> before;
  before.reserve(entries.size() + 1);
  std::int64_t total = 0;
  for (const EntryPresses& entry : entries) {
    before.push_back(total);
    total += entry.count;
  }
  before.push_back(total);
  return before;
}

}  // namespace tonarik
