// The names of the MusicXML elements the reader acts on.
#include "musicxml_elements.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace tonarik {
namespace {

using Named = std::pair<std::string_view, XmlElement>;

// In the order of their names.
constexpr std::array<Named, 47> Elements = {{
    {"alter", XmlElement::Alter},
    {"backup", XmlElement::Backup},
    {"barline", XmlElement::Barline},
    {"beat-type", XmlElement::BeatType},
    {"beat-unit", XmlElement::BeatUnit},
    {"beat-unit-dot", XmlElement::BeatUnitDot},
    {"beats", XmlElement::Beats},
    {"chord", XmlElement::Chord},
    {"chromatic", XmlElement::Chromatic},
    {"coda", XmlElement::Coda},
    {"cue", XmlElement::Cue},
    {"direction", XmlElement::Direction},
    {"divisions", XmlElement::Divisions},
    {"duration", XmlElement::Duration},
    {"ending", XmlElement::Ending},
    {"forward", XmlElement::Forward},
    {"grace", XmlElement::Grace},
    {"instrument-name", XmlElement::InstrumentName},
    {"measure", XmlElement::Measure},
    {"metronome", XmlElement::Metronome},
    {"midi-channel", XmlElement::MidiChannel},
    {"midi-program", XmlElement::MidiProgram},
    {"midi-unpitched", XmlElement::MidiUnpitched},
    {"note", XmlElement::Note},
    {"octave", XmlElement::Octave},
    {"octave-change", XmlElement::OctaveChange},
    {"part", XmlElement::Part},
    {"part-name", XmlElement::PartName},
    {"per-minute", XmlElement::PerMinute},
    {"pitch", XmlElement::Pitch},
    {"repeat", XmlElement::Repeat},
    {"rest", XmlElement::Rest},
    {"score-instrument", XmlElement::ScoreInstrument},
    {"score-part", XmlElement::ScorePart},
    {"score-partwise", XmlElement::ScorePartwise},
    {"score-timewise", XmlElement::ScoreTimewise},
    {"segno", XmlElement::Segno},
    {"sound", XmlElement::Sound},
    {"step", XmlElement::Step},
    {"tie", XmlElement::Tie},
    {"tied", XmlElement::Tied},
    {"time", XmlElement::Time},
    {"time-modification", XmlElement::TimeModification},
    {"transpose", XmlElement::Transpose},
    {"unpitched", XmlElement::Unpitched},
    {"voice", XmlElement::Voice},
    {"words", XmlElement::Words},
}};

}  // namespace

namespace {

// The names by a hash of their bytes, in a table of open addressing: one
// pass over a name finds its length and its slot, and one comparison says
// whether it is ours. A table's slot holds the index of a name, or none.
constexpr std::size_t Slots = 256;
constexpr std::uint8_t NoName = 0xFF;

std::uint32_t HashOf(const char* name, std::size_t& length) {
  std::uint32_t hash = 2166136261u;
  const char* at = name;
  for (; *at != '\0'; ++at) hash = (hash ^ static_cast<unsigned char>(*at)) * 16777619u;
  length = static_cast<std::size_t>(at - name);
  return hash;
}

std::array<std::uint8_t, Slots> NameSlots() {
  std::array<std::uint8_t, Slots> slots;
  slots.fill(NoName);
  for (std::size_t e = 0; e < Elements.size(); ++e) {
    const std::string name(Elements[e].first);
    std::size_t length = 0;
    std::size_t slot = HashOf(name.c_str(), length) % Slots;
    while (slots[slot] != NoName) slot = (slot + 1) % Slots;
    slots[slot] = static_cast<std::uint8_t>(e);
  }
  return slots;
}

}  // namespace

XmlElement XmlElementNamed(const char* name) {
  static const std::array<std::uint8_t, Slots> slots = NameSlots();
  std::size_t length = 0;
  for (std::size_t slot = HashOf(name, length) % Slots;; slot = (slot + 1) % Slots) {
    if (slots[slot] == NoName) return XmlElement::Other;
    const Named& element = Elements[slots[slot]];
    if (element.first.size() == length && std::equal(element.first.begin(), element.first.end(), name))
      return element.second;
  }
}

bool HasValue(XmlElement element) {
  switch (element) {
    case XmlElement::Alter:
    case XmlElement::BeatType:
    case XmlElement::BeatUnit:
    case XmlElement::Beats:
    case XmlElement::Chromatic:
    case XmlElement::Divisions:
    case XmlElement::Duration:
    case XmlElement::InstrumentName:
    case XmlElement::MidiChannel:
    case XmlElement::MidiProgram:
    case XmlElement::Octave:
    case XmlElement::OctaveChange:
    case XmlElement::PartName:
    case XmlElement::PerMinute:
    case XmlElement::Step:
    case XmlElement::Voice:
    case XmlElement::Words:
      return true;
    default:
      return false;
  }
}

}  // namespace tonarik
