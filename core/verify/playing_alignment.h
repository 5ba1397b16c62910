#pragma once
// The alignment behind ComparePlaying: the code's sounding entries and the
// heard notes matched by the cheapest path (an edit distance whose steps
// know a phone's slips), at the phone's tempo found by the same path.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "code_note.h"
#include "expected_entries.h"
#include "note_segmenter.h"

namespace tonarik {

enum class StepKind {
  Single,  // one entry, one heard note
  Joined,  // two entries of one key played as one note of their presses together: the → left out
  Merged,  // two or three entries of one pitch heard as one note: the room's echo filled the repeats' gaps
  Split,   // one entry heard as two to four notes of its pitch: a tremolo or a sample loop struck it again
};

// One step of the path: its entries (indexes of sounding entries), its heard
// notes, and what it skipped before it.
struct AlignedStep {
  StepKind kind = StepKind::Single;
  std::size_t firstEntry = 0;  // among the sounding entries
  std::size_t lastEntry = 0;
  std::size_t firstHeard = 0;
  std::size_t lastHeard = 0;
};

struct Alignment {
  std::vector<AlignedStep> steps;
  double secondsPerSixteenth = 0;
};

// The heard length of a step against the code's, for the step's length
// check: heard seconds over the expected sixteenths, and whether the end is
// the recording's (the last note's sound, not the next onset).
struct StepTiming {
  double heardSeconds = 0;
  double expectedSixteenths = 0;
  bool atEnd = false;
};

class PlayingAligner {
 public:
  PlayingAligner(std::span<const ExpectedEntry> entries, std::span<const SungNote> heard);

  // The cheapest alignment over the tempos the heard onsets allow.
  Alignment align() const;

  // The sounding entries, as indexes into the code's entries.
  const std::vector<std::size_t>& sounding() const { return m_sounding; }

  // How far off the step's length is at `secondsPerSixteenth`, in
  // sixteenths beyond the tolerance (0 within it), for the best of the
  // readings the skips around it allow.
  double lengthMismatch(const AlignedStep& step, std::optional<std::size_t> nextEntry,
                        std::optional<std::size_t> nextHeard, double secondsPerSixteenth) const;
  // The timing of a step up to the next played entry and heard note (none
  // at the end), for the first reading.
  std::vector<StepTiming> timings(const AlignedStep& step, std::optional<std::size_t> nextEntry,
                                  std::optional<std::size_t> nextHeard) const;

  // What the step's pitches cost at the tempo (0 when they are right).
  double pitchCost(const AlignedStep& step, double secondsPerSixteenth) const;
  // Whether a heard note is too short to be a note at this tempo.
  bool isSliver(std::size_t heard, double secondsPerSixteenth) const;

 private:
  double run(double secondsPerSixteenth, std::vector<AlignedStep>* path) const;
  std::optional<double> MatchedTempo(const std::vector<AlignedStep>& steps, double secondsPerSixteenth) const;

  std::span<const ExpectedEntry> m_entries;
  std::span<const SungNote> m_heard;
  std::vector<std::size_t> m_sounding;
  std::vector<double> m_skippedLength;  // prefix sums of the sounding entries' lengths
};

}  // namespace tonarik
