// Any bytes as a code and a recording of it: the first part a code text
// read as the window reads it, the rest samples at 8,000 Hz (a byte each,
// repeated eight times, so that a few hundred bytes hold a tune's worth of
// periods). The comparison never crashes, names only entries the code has,
// and lists nothing unless it found differences.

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
  tonarik::MonoAudio audio{{}, 8000};
  for (std::size_t at = codeBytes + 1; at < size; ++at)
    audio.samples.insert(audio.samples.end(), 8, (static_cast<int>(data[at]) - 128) / 128.0f);
  const auto checked = tonarik::CheckPlaying(notes, audio);
  tonarik::fuzzing::Require(static_cast<bool>(checked), "a short recording refused");
  const tonarik::PlayingComparison& comparison = *checked;
  for (const tonarik::PlayingDifference& difference : comparison.differences) {
    tonarik::fuzzing::Require(difference.entry < notes.size(), "a difference at an entry the code lacks");
    tonarik::fuzzing::Require(!difference.message.empty(), "a difference without words");
  }
  tonarik::fuzzing::Require(comparison.verdict == tonarik::PlayingVerdict::Differ || comparison.differences.empty(),
                            "differences listed under another verdict");
  tonarik::fuzzing::Require(!tonarik::ComparisonReport(comparison, reading.entries, text).empty(), "no report");
  return 0;
}
