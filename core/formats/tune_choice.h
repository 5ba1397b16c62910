#pragma once
// The rule a person follows to pick the tune among a song's lines (MIDI
// tracks, a score's parts, an MML file's parts), from what each line's name
// says and from its measures.

#include <string_view>
#include <vector>

#include "line_measures.h"

namespace tonarik {

struct TuneCandidate {
  int number = 0;  // the track's or part's number
  std::u16string_view name;
  std::u16string_view instrument;
  LineMeasures measures;
};

// The number of the candidate a person picks as the tune; 0 when there is none.
int ChooseTune(const std::vector<TuneCandidate>& candidates);

}  // namespace tonarik
