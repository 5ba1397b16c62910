#pragma once
// The MusicXML elements the reader acts on, found by name once per element
// so that the handlers compare small numbers, not names.

#include <cstdint>
#include <string_view>

namespace tonarik {

enum class XmlElement : std::uint8_t {
  Other,
  Alter,
  Backup,
  Barline,
  BeatType,
  BeatUnit,
  BeatUnitDot,
  Beats,
  Chord,
  Chromatic,
  Coda,
  Cue,
  Direction,
  Divisions,
  Duration,
  Ending,
  Forward,
  Grace,
  InstrumentName,
  Measure,
  Metronome,
  MidiChannel,
  MidiProgram,
  MidiUnpitched,
  Note,
  Octave,
  OctaveChange,
  Part,
  PartName,
  PerMinute,
  Pitch,
  Repeat,
  Rest,
  ScoreInstrument,
  ScorePart,
  ScorePartwise,
  ScoreTimewise,
  Segno,
  Sound,
  Step,
  Tie,
  Tied,
  Time,
  TimeModification,
  Transpose,
  Unpitched,
  Voice,
  Words,
};

// The element of a name that ends with a zero byte, as the parser gives it.
XmlElement XmlElementNamed(const char* name);

// Whether the reader uses the element's text.
bool HasValue(XmlElement element);

}  // namespace tonarik
