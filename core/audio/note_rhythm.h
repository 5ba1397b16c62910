#pragma once
// The rhythm of notes found in a recording: their times in seconds put on
// the 16th grid of a tempo, given or estimated from the onsets.

#include <span>

#include "melody_voice.h"
#include "note_segmenter.h"

namespace tonarik {

inline constexpr double SlowestEstimatedBpm = 40;
inline constexpr double FastestEstimatedBpm = 240;

// The tempo in 40-240 whose 16th grid the onsets fit best, beyond what a
// grid that fine fits by chance; where a tempo and its double fit about as
// well (as they always do), the one nearer 100. 120 for fewer than two
// onsets.
double EstimateTempo(std::span<const double> onsetsSeconds);

// The notes in beats of `tempoBpm`, the first onset on beat 0 and the grid
// laid where the onsets fit it best: what FitMelody takes, as from a reader.
MelodyVoice VoiceOfSungNotes(std::span<const SungNote> notes, double tempoBpm);

}  // namespace tonarik
