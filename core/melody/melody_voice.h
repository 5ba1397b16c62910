#pragma once
// One voice of a melody read from an outside format (MIDI, MML, RTTTL),
// before it is fitted to the phone: what every importer gives.

#include <string>
#include <vector>

namespace tonarik {

struct VoiceNote {
  int midiPitch = 60;        // MIDI note number; 69 is A4 = 440 Hz
  double onsetBeats = 0;     // from the start, in quarter-note beats
  double durationBeats = 1;  // in quarter-note beats

  bool operator==(const VoiceNote&) const = default;
};

struct MelodyVoice {
  std::vector<VoiceNote> notes;  // in order of onset; rests are the gaps
  double tempoBpm = 120;         // quarter-note beats per minute, the first tempo found
  std::vector<std::u16string> warnings;
  int chordsReduced = 0;    // moments where overlapping notes were cut to the highest
  int skippedCommands = 0;  // commands of the format that were skipped
  double beatsPerBar = 4;   // the first meter's bar, for telling silence in bars
  double endBeats = 0;      // where the piece ends, when the format says so past its last note; else 0

  bool operator==(const MelodyVoice&) const = default;
};

}  // namespace tonarik
