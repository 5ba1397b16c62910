// Choosing the melody of a read MIDI file or of a file of parts: the lines
// measured, and the rule of tune_choice.h applied to them.
#include "midi_melody_choice.h"

#include <cmath>
#include <utility>

#include "tune_choice.h"

namespace tonarik {

std::vector<MidiNote> PitchedNotes(const MidiTrack& track) {
  if (track.drums) return track.notes;
  std::vector<MidiNote> notes;
  notes.reserve(track.notes.size());
  for (const MidiNote& n : track.notes)
    if (n.channel != MidiDrumChannel) notes.push_back(n);
  return notes;
}

std::vector<TuneCandidate> MidiTrackCandidates(const MidiSong& song) {
  std::vector<const MidiTrack*> tracks;
  std::vector<std::vector<MidiNote>> lines;
  std::vector<MidiNote> drums;  // they sound in the song, though none is chosen
  for (const MidiTrack& track : song.tracks) {
    std::vector<MidiNote> pitched = PitchedNotes(track);
    if (track.drums) {
      drums.insert(drums.end(), track.notes.begin(), track.notes.end());
      continue;
    }
    if (pitched.empty()) continue;
    tracks.push_back(&track);
    lines.push_back(std::move(pitched));
  }
  const std::vector<LineMeasures> measures = MeasureLines(lines, drums);
  std::vector<TuneCandidate> candidates;
  candidates.reserve(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i)
    candidates.push_back({tracks[i]->number, tracks[i]->name, tracks[i]->instrument, measures[i]});
  return candidates;
}

std::vector<TuneCandidate> PartCandidates(const std::vector<MelodyPart>& parts) {
  constexpr double TicksPerBeat = 960;
  const auto ticks = [](double beats) { return static_cast<long long>(std::llround(beats * TicksPerBeat)); };
  std::vector<const MelodyPart*> chosen;
  std::vector<std::vector<MidiNote>> lines;
  std::vector<MidiNote> drums;
  for (const MelodyPart& part : parts) {
    if (part.voice.notes.empty()) continue;
    std::vector<MidiNote> asMidi;
    asMidi.reserve(part.voice.notes.size());
    for (const VoiceNote& n : part.voice.notes)
      asMidi.push_back({n.midiPitch, 0, ticks(n.onsetBeats), ticks(n.onsetBeats + n.durationBeats)});
    if (part.drums) {
      drums.insert(drums.end(), asMidi.begin(), asMidi.end());
      continue;
    }
    chosen.push_back(&part);
    lines.push_back(std::move(asMidi));
  }
  std::vector<LineMeasures> measures = MeasureLines(lines, drums);
  std::vector<TuneCandidate> candidates;
  candidates.reserve(chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // A part is one voice already; its chords reduced say how far it was not.
    const MelodyPart& part = *chosen[i];
    const double struck =
        static_cast<double>(part.voice.notes.size() + static_cast<std::size_t>(part.voice.chordsReduced));
    measures[i].oneVoiceShare = static_cast<double>(part.voice.notes.size()) / struck;
    candidates.push_back({part.number, part.name, part.instrument, measures[i]});
  }
  return candidates;
}

int DefaultMidiTrack(const MidiSong& song) { return ChooseTune(MidiTrackCandidates(song)); }

int DefaultPart(const std::vector<MelodyPart>& parts) { return ChooseTune(PartCandidates(parts)); }

int PartToImport(const std::vector<MelodyPart>& parts) {
  if (const int part = DefaultPart(parts)) return part;
  for (const MelodyPart& part : parts)
    if (!part.voice.notes.empty()) return part.number;
  return parts.empty() ? 0 : parts.front().number;
}

int MidiTrackToImport(const MidiSong& song) {
  if (const int track = DefaultMidiTrack(song)) return track;
  for (const MidiTrack& track : song.tracks)
    if (!track.notes.empty()) return track.number;
  return 0;
}

std::vector<MidiTrack> MidiTracksWithNotes(const MidiSong& song) {
  std::vector<MidiTrack> withNotes;
  for (const MidiTrack& track : song.tracks)
    if (!track.notes.empty()) withNotes.push_back(track);
  return withNotes;
}

}  // namespace tonarik
