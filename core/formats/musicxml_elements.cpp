// The names of the MusicXML elements the reader acts on.
#include "musicxml_elements.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tonarik {
namespace {

using Named = std::pair<std::string_view, XmlElement>;

// In the order of their names, for a binary search.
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

static_assert(std::is_sorted(Elements.begin(), Elements.end(),
                             [](const Named& a, const Named& b) { return a.first < b.first; }));

}  // namespace

XmlElement XmlElementNamed(std::string_view name) {
  const auto found =
      std::lower_bound(Elements.begin(), Elements.end(), name,
                       [](const Named& element, std::string_view wanted) { return element.first < wanted; });
  return found != Elements.end() && found->first == name ? found->second : XmlElement::Other;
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
