#pragma once
// Standard MIDI Files (format 0 and 1) read into their tracks of notes and
// their tempos; midi_melody_choice.h takes the melody from them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cancel_token.h"
#include "expected.h"

namespace tonarik {

inline constexpr int MidiDrumChannel = 9;  // channel 10 counted from 1

struct MidiNote {
  int pitch = 60;
  int channel = 0;  // 0-15; 9 is the drums (channel 10)
  long long onTick = 0;
  long long offTick = 0;

  bool operator==(const MidiNote&) const = default;
};

struct MidiTrack {
  int number = 1;             // counting every track of the file from 1, as midicsv does
  std::u16string name;        // from the track name meta event, "" when none
  std::u16string instrument;  // the General MIDI name of its first program change, "" when none
  std::vector<MidiNote> notes;
  bool drums = false;  // its notes are on channel 10

  bool operator==(const MidiTrack&) const = default;
};

struct MidiTempoChange {
  long long tick = 0;
  double bpm = 120;

  bool operator==(const MidiTempoChange&) const = default;
};

struct MidiSong {
  int format = 0;
  int ticksPerQuarter = 480;
  std::vector<MidiTrack> tracks;
  std::vector<MidiTempoChange> tempos;
  int declaredTracks = 0;  // as the header counts them; the file may hold more

  bool operator==(const MidiSong&) const = default;
};

struct MidiReadError {
  std::u16string message;  // what is wrong, at which byte offset, and what was expected there
  std::size_t offset = 0;  // the byte offset from the start of the file

  bool operator==(const MidiReadError&) const = default;
};

using MidiReading = Expected<MidiSong, MidiReadError>;

// A stop asked of `cancel` throws WorkCancelled.
MidiReading ReadMidi(std::string_view bytes, CancelCheck cancel = {});

}  // namespace tonarik
