// The names of the MusicXML elements the reader acts on.
#include "musicxml_elements.h"

#include <array>
#include <cstdint>
#include <optional>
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

// The names by a hash of their first four bytes (a name ends with a zero
// byte, and every name here has three or more letters), in a table of open
// addressing: a name's slot is found without measuring it, and its letters
// are compared there, in line. A slot holds the index of a name, or none.
constexpr std::size_t Slots = 256;
constexpr std::uint8_t NoName = 0xFF;

// Nothing for a name of fewer than three letters, which is none of ours.
std::optional<std::size_t> SlotOf(const char* name) {
  if (name[0] == '\0' || name[1] == '\0' || name[2] == '\0') return std::nullopt;
  const auto letter = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
  return (letter(0) * 961u + letter(1) * 31u + letter(2) + letter(3) * 7u) % Slots;
}

// Whether the zero-ended name is `wanted`; it reads no further than the
// first byte that differs.
bool IsNamed(const char* name, std::string_view wanted) {
  std::size_t i = 0;
  while (i < wanted.size() && name[i] == wanted[i]) ++i;
  return i == wanted.size() && name[i] == '\0';
}

std::array<std::uint8_t, Slots> NameSlots() {
  std::array<std::uint8_t, Slots> slots;
  slots.fill(NoName);
  for (std::size_t e = 0; e < Elements.size(); ++e) {
    const std::string name(Elements[e].first);
    std::size_t slot = *SlotOf(name.c_str());
    while (slots[slot] != NoName) slot = (slot + 1) % Slots;
    slots[slot] = static_cast<std::uint8_t>(e);
  }
  return slots;
}

}  // namespace

XmlElement XmlElementNamed(const char* name) {
  static const std::array<std::uint8_t, Slots> slots = NameSlots();
  const auto first = SlotOf(name);
  if (!first) return XmlElement::Other;
  for (std::size_t slot = *first;; slot = (slot + 1) % Slots) {
    if (slots[slot] == NoName) return XmlElement::Other;
    const Named& element = Elements[slots[slot]];
    if (IsNamed(name, element.first)) return element.second;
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
