#pragma once
// A phone's playing of a code compared with the code: the code followed
// through the recording's frames at the phone's own tempo
// (playing_follower.h), and every slip on the path told as what the user
// most likely pressed.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "audio_file.h"
#include "code_note.h"
#include "expected.h"
#include "playing_evidence.h"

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

// The comparison of `entries` (the code's notes and rests) with what the
// recording's frames say.
// `keepGoing` is asked now and then and stops the work (the comparison is
// then of no use) when it returns false.
PlayingComparison ComparePlaying(std::span<const CodeNote> entries, const PlayingEvidence& evidence,
                                 const std::function<bool()>& keepGoing = {});

// The whole check of a recording; the reason in Japanese (UTF-8) when the
// recording cannot be analysed or `progress` asked to stop.
Expected<PlayingComparison, std::string> CheckPlaying(std::span<const CodeNote> entries, const MonoAudio& audio,
                                                      const ProgressCallback& progress = {});

}  // namespace tonarik
