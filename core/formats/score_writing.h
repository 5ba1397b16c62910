#pragma once
// What the score writers (MIDI, MusicXML, RTTTL, iMelody, MML, ABC) take and
// give: the entries of a code with the tempo and title a user chose, and the
// file's bytes with a report of anything the format made them change.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_note.h"
#include "note_values.h"
#include "tone_renderer.h"

namespace tonarik {

struct ScoreSettings {
  int tempoBpm = DefaultTempoBpm;      // quarter notes a minute; taken within MinTempoBpm-MaxTempoBpm
  std::u16string title;                // the melody's name; may be empty
  Waveform timbre = Waveform::Square;  // the sound playback uses, for MIDI's program change

  bool operator==(const ScoreSettings&) const = default;
};

struct ScoreFile {
  std::string bytes;
  std::vector<std::u16string> report;  // one Japanese line for each change; empty when nothing changed

  bool operator==(const ScoreFile&) const = default;
};

// The MIDI note number an entry sounds, as playback plays it (中音域 ド is
// C4 = 60); -1 for the rest.
inline int ScorePitch(const CodeNote& note) {
  constexpr int MidiC3 = 48;
  const std::optional<int> semitone = SemitoneOf(note);
  return semitone ? MidiC3 + *semitone : -1;
}

// The tempo a writer writes: the chosen one within the range playback takes.
inline int ScoreTempo(const ScoreSettings& settings) { return std::clamp(settings.tempoBpm, MinTempoBpm, MaxTempoBpm); }

}  // namespace tonarik
