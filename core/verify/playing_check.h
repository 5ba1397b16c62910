#pragma once
// The phone check as one job: a recording of the phone playing the code,
// heard frame by frame (playing_evidence.h), the code followed through it
// (playing_follower.h), and each slip the path took told as a difference.

#include <span>
#include <string>

#include "audio_file.h"
#include "code_note.h"
#include "expected.h"
#include "playing_comparison.h"
#include "playing_evidence.h"

namespace tonarik {

// The comparison of `entries` (the code's notes and rests) with what the
// frames say.
PlayingComparison ComparePlaying(std::span<const CodeNote> entries, const PlayingEvidence& evidence);

// The whole check of a recording; the reason in Japanese (UTF-8) when the
// recording cannot be analysed or `progress` asked to stop.
Expected<PlayingComparison, std::string> CheckPlaying(std::span<const CodeNote> entries, const MonoAudio& audio,
                                                      const ProgressCallback& progress = {});

}  // namespace tonarik
