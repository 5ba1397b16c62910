#pragma once
// A phone's playing of a code compared with the code: the heard notes
// aligned with the entries at the phone's own tempo, and every difference
// told as what the user most likely pressed.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "code_note.h"
#include "note_segmenter.h"

namespace tonarik {

enum class DifferenceKind {
  OtherPitch,   // heard as another pitch: a press more or less on its key, or another key
  OtherLength,  // heard as another length: a star more or less
  Joined,       // this entry and the one before heard as one note: its → left out
  NotHeard,     // not heard at all: left out
  Doubled,      // heard twice: entered twice
  Extra,        // a note heard that the code does not have, before this entry
};

struct PlayingDifference {
  std::size_t entry = 0;  // the entry's index among the code's notes and rests, from 0
  DifferenceKind kind = DifferenceKind::OtherPitch;
  std::u16string message;  // "3×2 のところを 3×3 と押したようです"

  bool operator==(const PlayingDifference&) const = default;
};

enum class PlayingVerdict {
  Match,      // every entry heard as written
  Differ,     // the differences listed
  NoMelody,   // the recording holds no melody (silence, noise, a few stray notes)
  OtherSong,  // notes were heard, but they match next to nothing of the code
};

struct PlayingComparison {
  PlayingVerdict verdict = PlayingVerdict::NoMelody;
  std::vector<PlayingDifference> differences;  // in the order of the entries
  std::size_t noteCount = 0;                   // the code's entries that sound (its notes, not its rests)
  double secondsPerSixteenth = 0;              // the phone's tempo as heard; 0 when not found

  bool operator==(const PlayingComparison&) const = default;
};

// The phone's tempo in quarter notes a minute, from secondsPerSixteenth.
double PhoneTempoBpm(const PlayingComparison& comparison);

// `heard` in the order of their onsets, as HearPlaying gives them.
PlayingComparison ComparePlaying(std::span<const CodeNote> entries, std::span<const SungNote> heard);

}  // namespace tonarik
