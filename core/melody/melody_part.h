#pragma once
// One part of a file that holds several (a MusicXML part, an MML voice),
// listed for the user like a MIDI track and read as one voice.

#include <string>
#include <vector>

#include "melody_voice.h"

namespace tonarik {

struct MelodyPart {
  int number = 1;             // from 1, in the order of the file
  std::u16string name;        // "" when the file names none
  std::u16string instrument;  // "" when the file names none
  bool drums = false;         // a part of unpitched sounds
  MelodyVoice voice;          // its first voice, chords to their top note

  bool operator==(const MelodyPart&) const = default;
};

}  // namespace tonarik
