// Any bytes as a code and what was heard of it: the first part a code text
// read as the window reads it, the rest heard notes (onset, length and
// pitch a byte each, in any order and overlap, out of the phone's range
// too). The comparison never crashes, names only entries the code has, and
// lists nothing unless it found differences.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code_reader.h"
#include "melody_fuzz_check.h"
#include "playing_comparison.h"
#include "playing_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t codeBytes = std::min<std::size_t>(data[0], size - 1);
  std::u16string text;
  for (std::size_t i = 1; i <= codeBytes; ++i) text += u"0123456789*×→　\n xA"[data[i] % 18];
  const tonarik::CodeReading reading = tonarik::ReadCode(text);
  std::vector<tonarik::CodeNote> notes;
  for (const tonarik::CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  std::vector<tonarik::SungNote> heard;
  double onset = 0;
  for (std::size_t at = codeBytes + 1; at + 3 <= size; at += 3) {
    onset += (data[at] - 64) / 256.0;
    heard.push_back({onset, onset + data[at + 1] / 128.0, 30 + data[at + 2] % 80});
  }
  const tonarik::PlayingComparison comparison = tonarik::ComparePlaying(notes, heard);
  for (const tonarik::PlayingDifference& difference : comparison.differences) {
    tonarik::fuzzing::Require(difference.entry < notes.size(), "a difference at an entry the code lacks");
    tonarik::fuzzing::Require(!difference.message.empty(), "a difference without words");
  }
  tonarik::fuzzing::Require(comparison.verdict == tonarik::PlayingVerdict::Differ || comparison.differences.empty(),
                            "differences listed under another verdict");
  tonarik::fuzzing::Require(!tonarik::ComparisonReport(comparison, reading.entries, text).empty(), "no report");
  return 0;
}
