#pragma once
// What the choice of the tune weighs of each line of a song: a MIDI track's
// pitched notes, or a part's voice given in ticks.

#include <cstddef>
#include <vector>

#include "midi_reader.h"

namespace tonarik {

struct LineMeasures {
  std::size_t noteCount = 0;
  double spanShare = 0;       // its first note's start to its last note's end, against the song's
  double soundingShare = 0;   // the time any of its notes sounds, against the song's span
  double oneVoiceShare = 1;   // of its own sounding time, the share with one note alone
  double topShare = 0;        // of the song's sounding time, the share in which it holds the highest note
  double stepShare = 0;       // of its moves from one note to the next (top notes), those of a whole tone or less
  double belowTuneShare = 0;  // of its notes, those below C3
  int medianPitch = 0;        // of its notes

  bool operator==(const LineMeasures&) const = default;
};

// The lines' measures, in their order; the song's span runs from the first
// start to the last end of any line (or of `others`, notes that sound in the
// song but cannot be chosen, such as drums).
std::vector<LineMeasures> MeasureLines(const std::vector<std::vector<MidiNote>>& lines,
                                       const std::vector<MidiNote>& others = {});

// The share of the time any of `notes` sounds during which exactly one does.
double MonophonicShare(const std::vector<MidiNote>& notes);

}  // namespace tonarik
