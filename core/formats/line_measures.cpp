// The measures of a song's lines that the choice of the tune weighs.
#include "line_measures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

namespace tonarik {
namespace {

constexpr int LowestTunePitch = 48;  // C3: a line mostly below it is a bass
constexpr int LargestStep = 2;       // a whole tone: the moves a singer takes as steps

// Sorts `keys`, which are runs one after another, each starting at its entry
// of `runStarts`: each run is sorted where it is not already (the starts of
// a track's notes always are, and so are the ends of one voice), then the
// runs are merged pairwise. A track's changes come so, and this is several
// times quicker on a large file than sorting them as one.
void SortRuns(std::vector<std::uint64_t>& keys, std::vector<std::size_t> runStarts) {
  runStarts.push_back(keys.size());
  for (std::size_t r = 0; r + 1 < runStarts.size(); ++r) {
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(runStarts[r]);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 1]);
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
  std::vector<std::uint64_t> merged(keys.size());
  while (runStarts.size() > 2) {
    std::vector<std::size_t> next;
    for (std::size_t r = 0; r + 1 < runStarts.size(); r += 2) {
      const std::size_t begin = runStarts[r];
      const std::size_t middle = runStarts[r + 1];
      const std::size_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : middle;
      std::merge(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.begin() + static_cast<std::ptrdiff_t>(middle),
                 keys.begin() + static_cast<std::ptrdiff_t>(middle), keys.begin() + static_cast<std::ptrdiff_t>(end),
                 merged.begin() + static_cast<std::ptrdiff_t>(begin));
      next.push_back(begin);
    }
    next.push_back(keys.size());
    keys.swap(merged);
    runStarts = std::move(next);
  }
}

bool Sounds(const MidiNote& n) { return n.offTick > n.onTick && n.onTick >= 0; }

// Changes in order of their tick, the ends of notes before the starts at
// the same tick. Sorted as packed numbers (tick, end or start, position)
// where they fit, several times faster than sorting the records; a file
// whose ticks run beyond that is sorted the slow way.
template <class Change>
void SortByTickEndsFirst(std::vector<Change>& changes, const std::vector<std::size_t>& runStarts) {
  constexpr int PositionBits = 22;
  constexpr long long LargestPackedTick = (1LL << (63 - PositionBits - 1)) - 1;
  bool packable = changes.size() < (std::size_t{1} << PositionBits);
  for (const Change& c : changes) packable = packable && c.tick >= 0 && c.tick <= LargestPackedTick;
  if (!packable) {
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.step < b.step;
    });
    return;
  }
  std::vector<std::uint64_t> keys;
  keys.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i)
    keys.push_back((static_cast<std::uint64_t>(changes[i].tick) << (PositionBits + 1)) |
                   (std::uint64_t{changes[i].step > 0} << PositionBits) | i);
  SortRuns(keys, runStarts);
  std::vector<Change> sorted;
  sorted.reserve(changes.size());
  for (std::uint64_t key : keys) sorted.push_back(changes[key & ((std::uint64_t{1} << PositionBits) - 1)]);
  changes = std::move(sorted);
}

// The lines that hold one pitch, the lowest line number first: a heap of
// the notes struck, a note that has ended dropped when it comes to the
// top. Each note goes in and out once, so a song whose thousands of lines
// all hold one pitch costs no more than one whose lines take turns.
class PitchHolders {
 public:
  void add(std::size_t line, std::size_t note) {
    m_heap.emplace_back(line, note);
    std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
    ++m_count;
  }
  void remove() { --m_count; }
  bool empty() const { return m_count == 0; }
  // The lowest line that holds the pitch; `ended` tells the notes that have ended.
  std::size_t first(const std::vector<bool>& ended) {
    while (ended[m_heap.front().second]) {
      std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
      m_heap.pop_back();
    }
    return m_heap.front().first;
  }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> m_heap;  // (line, note)
  std::size_t m_count = 0;
};

// For each of the lines, the share of the time any of them sounds during
// which it holds the highest note (the first of them, where two hold it).
std::vector<double> HighestShares(const std::vector<std::vector<MidiNote>>& lines) {
  struct Change {
    long long tick;
    int step;
    int pitch;
    std::size_t line;
    std::size_t note;  // the note's number among all, the same for its start and end
  };
  std::vector<Change> changes;
  std::size_t noteCount = 0;
  for (const auto& line : lines) noteCount += line.size();
  changes.reserve(noteCount * 2);
  // Each line's starts, then its ends: runs that are mostly in order already.
  std::vector<std::size_t> runStarts;
  std::size_t note = 0;
  for (std::size_t t = 0; t < lines.size(); ++t) {
    runStarts.push_back(changes.size());
    const std::size_t firstNote = note;
    for (const MidiNote& n : lines[t])
      if (n.offTick > n.onTick) changes.push_back(Change{n.onTick, +1, n.pitch, t, note++});
    runStarts.push_back(changes.size());
    note = firstNote;
    for (const MidiNote& n : lines[t])
      if (n.offTick > n.onTick) changes.push_back(Change{n.offTick, -1, n.pitch, t, note++});
  }
  SortByTickEndsFirst(changes, runStarts);
  std::array<PitchHolders, 128> holders;  // per pitch: the lines sounding it
  std::array<std::uint64_t, 2> held{};    // a bit per pitch that any line holds
  std::vector<bool> ended(note, false);
  std::vector<long long> highestTime(lines.size(), 0);
  long long soundingTime = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& c = changes[i];
    auto& atPitch = holders[static_cast<std::size_t>(c.pitch)];
    if (c.step > 0) {
      atPitch.add(c.line, c.note);
    } else {
      atPitch.remove();
      ended[c.note] = true;
    }
    std::uint64_t& word = held[static_cast<std::size_t>(c.pitch / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (c.pitch % 64);
    word = atPitch.empty() ? word & ~bit : word | bit;
    if (i + 1 == changes.size()) break;
    const long long span = changes[i + 1].tick - c.tick;
    if (span == 0 || (held[0] | held[1]) == 0) continue;
    const int top = held[1] != 0 ? 127 - std::countl_zero(held[1]) : 63 - std::countl_zero(held[0]);
    highestTime[holders[static_cast<std::size_t>(top)].first(ended)] += span;
    soundingTime += span;
  }
  std::vector<double> shares(lines.size(), 0);
  if (soundingTime > 0)
    for (std::size_t t = 0; t < lines.size(); ++t)
      shares[t] = static_cast<double>(highestTime[t]) / static_cast<double>(soundingTime);
  return shares;
}

// The time any of the notes sounds, in ticks.
long long SoundingTicks(const std::vector<MidiNote>& notes) {
  std::vector<std::pair<long long, long long>> spans;
  spans.reserve(notes.size());
  for (const MidiNote& n : notes)
    if (Sounds(n)) spans.emplace_back(n.onTick, n.offTick);
  if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
  long long total = 0;
  long long coveredTo = 0;
  for (const auto& [on, off] : spans) {
    const long long from = std::max(on, coveredTo);
    if (off > from) total += off - from;
    coveredTo = std::max(coveredTo, off);
  }
  return total;
}

// Of the moves from one onset's highest note to the next's, the share of
// LargestStep semitones or less.
double StepShare(const std::vector<MidiNote>& notes) {
  std::vector<std::pair<long long, int>> onsets;  // (tick, minus the pitch): the top note first
  onsets.reserve(notes.size());
  for (const MidiNote& n : notes) onsets.emplace_back(n.onTick, -n.pitch);
  if (!std::is_sorted(onsets.begin(), onsets.end())) std::sort(onsets.begin(), onsets.end());
  std::size_t moves = 0;
  std::size_t steps = 0;
  int previous = 0;
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    if (i > 0 && onsets[i].first == onsets[i - 1].first) continue;
    const int pitch = -onsets[i].second;
    if (i > 0) {
      ++moves;
      if (std::abs(pitch - previous) <= LargestStep) ++steps;
    }
    previous = pitch;
  }
  return moves == 0 ? 0 : static_cast<double>(steps) / static_cast<double>(moves);
}

int MedianPitch(const std::vector<MidiNote>& notes) {
  std::vector<int> pitches;
  pitches.reserve(notes.size());
  for (const MidiNote& n : notes) pitches.push_back(n.pitch);
  if (pitches.empty()) return 0;
  const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2);
  std::nth_element(pitches.begin(), middle, pitches.end());
  return *middle;
}

double BelowTuneShare(const std::vector<MidiNote>& notes) {
  if (notes.empty()) return 0;
  const auto below =
      std::count_if(notes.begin(), notes.end(), [](const MidiNote& n) { return n.pitch < LowestTunePitch; });
  return static_cast<double>(below) / static_cast<double>(notes.size());
}

// The song's first start and last end, over the lines and the others.
std::pair<long long, long long> SongSpan(const std::vector<std::vector<MidiNote>>& lines,
                                         const std::vector<MidiNote>& others) {
  bool any = false;
  long long first = 0;
  long long last = 0;
  const auto take = [&](const MidiNote& n) {
    if (!Sounds(n)) return;
    first = any ? std::min(first, n.onTick) : n.onTick;
    last = any ? std::max(last, n.offTick) : n.offTick;
    any = true;
  };
  for (const auto& line : lines)
    for (const MidiNote& n : line) take(n);
  for (const MidiNote& n : others) take(n);
  return {first, last};
}

double Share(long long part, long long whole) {
  return whole <= 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

LineMeasures MeasureLine(const std::vector<MidiNote>& notes, long long songTicks) {
  LineMeasures measures;
  measures.noteCount = notes.size();
  long long first = 0;
  long long last = 0;
  bool any = false;
  for (const MidiNote& n : notes) {
    if (!Sounds(n)) continue;
    first = any ? std::min(first, n.onTick) : n.onTick;
    last = any ? std::max(last, n.offTick) : n.offTick;
    any = true;
  }
  measures.spanShare = Share(last - first, songTicks);
  measures.soundingShare = Share(SoundingTicks(notes), songTicks);
  measures.oneVoiceShare = MonophonicShare(notes);
  measures.stepShare = StepShare(notes);
  measures.belowTuneShare = BelowTuneShare(notes);
  measures.medianPitch = MedianPitch(notes);
  return measures;
}

}  // namespace

// Each change is one number, the tick doubled and one added for a start:
// plain numbers sort several times faster than pairs, which a large file
// feels, and the order within one tick does not matter, as no time passes.
double MonophonicShare(const std::vector<MidiNote>& notes) {
  std::vector<std::uint64_t> changes;
  changes.reserve(notes.size() * 2);
  for (const MidiNote& n : notes)
    if (Sounds(n)) changes.push_back(static_cast<std::uint64_t>(n.onTick) * 2 + 1);
  const std::size_t ends = changes.size();
  for (const MidiNote& n : notes)
    if (Sounds(n)) changes.push_back(static_cast<std::uint64_t>(n.offTick) * 2);
  SortRuns(changes, {0, ends});
  long long sounding = 0;
  long long single = 0;
  int count = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    count += (changes[i] & 1) != 0 ? 1 : -1;
    if (i + 1 == changes.size()) break;
    const auto span = static_cast<long long>((changes[i + 1] >> 1) - (changes[i] >> 1));
    if (count >= 1) sounding += span;
    if (count == 1) single += span;
  }
  return sounding == 0 ? 1.0 : static_cast<double>(single) / static_cast<double>(sounding);
}

std::vector<LineMeasures> MeasureLines(const std::vector<std::vector<MidiNote>>& lines,
                                       const std::vector<MidiNote>& others) {
  const auto [songFirst, songLast] = SongSpan(lines, others);
  const std::vector<double> highest = HighestShares(lines);
  std::vector<LineMeasures> measures;
  measures.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    measures.push_back(MeasureLine(lines[i], songLast - songFirst));
    measures.back().topShare = highest[i];
  }
  return measures;
}

}  // namespace tonarik
