#pragma once
// The melody taken from a read MIDI file, or from a file of parts: which
// track or part a person would pick, and the one voice of a track (its
// highest sounding note, in midi_track_voice.cpp).

#include <vector>

#include "melody_part.h"
#include "melody_voice.h"
#include "midi_reader.h"
#include "tune_choice.h"

namespace tonarik {

// The track a person would pick as the melody (the rule is written out in
// the source, and in the help page); 0 when no track but drums has notes.
int DefaultMidiTrack(const MidiSong& song);

// The same rule for the parts of a score or an MML file; 0 when no part
// but drums has notes.
int DefaultPart(const std::vector<MelodyPart>& parts);

// The part an import reads when the user names none: DefaultPart, or else
// the first part with notes, or else the first part; 0 when there is none.
int PartToImport(const std::vector<MelodyPart>& parts);

// The track an import reads when the user names none: DefaultMidiTrack, or
// else the first track with notes, so that a file of drums alone still gives
// its drums; 0 when no track has notes.
int MidiTrackToImport(const MidiSong& song);

// The tracks that have notes, the ones a user can choose from.
std::vector<MidiTrack> MidiTracksWithNotes(const MidiSong& song);

// The track's notes that have a pitch: drum notes only when the track is all drums.
std::vector<MidiNote> PitchedNotes(const MidiTrack& track);

// The tracks with pitched notes, drums left out, measured against the song
// for the choice of the tune.
std::vector<TuneCandidate> MidiTrackCandidates(const MidiSong& song);

// The same for the parts of a score or an MML file.
std::vector<TuneCandidate> PartCandidates(const std::vector<MelodyPart>& parts);

// The chosen track as one voice: the highest sounding note at each moment.
MelodyVoice MidiTrackVoice(const MidiSong& song, int trackNumber);

}  // namespace tonarik
