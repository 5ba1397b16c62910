// Reading a partwise MusicXML score as written, element by element.
#ifdef TONARIK_HAVE_EXPAT
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "musicxml_elements.h"
#include "musicxml_reader.h"
#include "musicxml_score.h"
#include "musicxml_values.h"
#include "text_format.h"
#include "xml_parser.h"

namespace tonarik {
namespace {

constexpr std::size_t DeepestNesting = 256;
constexpr std::size_t LargestPartNotes = LargestScoreBytes / 16;
constexpr int MostRepeatTimes = 1000;

// Semitones above C of the steps A-G.
constexpr std::array<int, 7> StepSemitone = {9, 11, 0, 2, 4, 5, 7};

// Quarter-note beats of a metronome mark's beat unit.
constexpr std::array<std::pair<std::string_view, double>, 7> BeatUnitBeats = {{
    {"whole", 4},
    {"half", 2},
    {"quarter", 1},
    {"eighth", 0.5},
    {"16th", 0.25},
    {"32nd", 0.125},
    {"breve", 8},
}};

// An attribute of an element, or nothing.
std::optional<std::string_view> AttributeOf(const char** attributes, std::string_view wanted) {
  for (const char** a = attributes; a && *a; a += 2)
    if (wanted == a[0]) return std::string_view(a[1]);
  return std::nullopt;
}

// The note being read, from <note> to </note>.
struct NoteBuild {
  bool grace = false;
  bool cue = false;
  bool chord = false;
  bool rest = false;
  bool unpitched = false;
  bool pitched = false;
  int step = 0;
  double alter = 0;
  int octave = 4;
  double duration = 0;
  std::string voice;
  bool tieStart = false;
  bool tieStop = false;
  bool tuplet = false;
};

// What the parser's handlers build, element by element. Everything is kept
// per part; the score's first tempo and meter are shared.
class ScoreBuilder {
 public:
  ScoreBuilder(XmlParser& parser, CancelCheck cancel) : m_parser(parser), m_cancel(cancel) {
    m_path.reserve(DeepestNesting + 1);
    m_parser.wantText(false);
  }

  std::optional<std::u16string> start(const char* name, const char** attributes) {
    if (m_path.size() >= DeepestNesting) return u"要素の入れ子が深すぎます";
    // A stop ends the parse as a refusal: nothing may be thrown through
    // the parser's C frames; the caller throws once it has returned.
    if (++m_elements % CancelCheck::StepsPerLook == 0 && m_cancel.stopRequested()) return u"cancelled";
    const XmlElement element = XmlElementNamed(name);
    if (m_path.empty()) {
      if (element == XmlElement::ScoreTimewise) return u"timewise の MusicXML は読めません（partwise だけを読みます）";
      if (element != XmlElement::ScorePartwise) return u"MusicXML の楽譜ではありません（score-partwise がありません）";
    }
    const XmlElement parent = m_path.empty() ? XmlElement::Other : m_path.back();
    m_path.push_back(element);
    m_text.clear();
    collect(HasValue(element));
    if (element == XmlElement::Other) return std::nullopt;
    if (parent == XmlElement::Note) noteChildStarts(element);
    if (element == XmlElement::Sound) soundStarts(parent, attributes);
    if ((element == XmlElement::Segno || element == XmlElement::Coda) && parent == XmlElement::Barline) {
      barlineSign(element);
      return std::nullopt;
    }
    if (element == XmlElement::Barline || element == XmlElement::Repeat || element == XmlElement::Ending) {
      barlineMark(element, attributes);
      return std::nullopt;
    }
    elementStarts(element, attributes);
    return std::nullopt;
  }

  void text(std::string_view data) {
    if (m_collecting && m_text.size() < LongestValue) m_text.append(data.substr(0, LongestValue - m_text.size()));
  }

  void end() {
    const XmlElement element = m_path.back();
    m_path.pop_back();
    collect(false);
    if (element == XmlElement::Other) return;
    const XmlElement parent = m_path.empty() ? XmlElement::Other : m_path.back();
    const std::string_view value = Trimmed(m_text);
    if (m_listed) {
      listedPartEnds(element, parent, value);
    } else if (element == XmlElement::Part) {
      m_current.reset();
    } else if (m_current) {
      partElementEnds(element, parent, value);
    }
    m_text.clear();
  }

  WrittenScore score() && {
    m_score.tempoBpm = m_tempo;
    return std::move(m_score);
  }

 private:
  void collect(bool wanted) {
    if (wanted != m_collecting) m_parser.wantText(wanted);
    m_collecting = wanted;
  }

  void elementStarts(XmlElement element, const char** attributes) {
    switch (element) {
      case XmlElement::ScorePart:
        m_listed = partWithId(AttributeOf(attributes, "id").value_or(""));
        break;
      case XmlElement::Part:
        partStarts(AttributeOf(attributes, "id").value_or(""));
        break;
      case XmlElement::Measure:
        measureStarts();
        break;
      case XmlElement::Note:
        m_note = NoteBuild{};
        m_duration = 0;
        break;
      case XmlElement::Backup:
      case XmlElement::Forward:
        m_duration = 0;
        break;
      case XmlElement::Transpose:
        m_chromatic = 0;
        m_octaveChange = 0;
        break;
      case XmlElement::Tie:
      case XmlElement::Tied: {
        const auto type = AttributeOf(attributes, "type").value_or("");
        if (type == "start") m_note.tieStart = true;
        if (type == "stop") m_note.tieStop = true;
        break;
      }
      case XmlElement::Metronome:
        m_beatUnit = 0;
        m_beatUnitDots = 0;
        break;
      case XmlElement::Direction:
        m_direction = DirectionMarks{};
        break;
      case XmlElement::Segno:
        m_direction.segno = true;
        break;
      case XmlElement::Coda:
        m_direction.coda = true;
        break;
      default:
        break;
    }
  }

  void noteChildStarts(XmlElement element) {
    if (element == XmlElement::Grace) m_note.grace = true;
    if (element == XmlElement::Cue) m_note.cue = true;
    if (element == XmlElement::Chord) m_note.chord = true;
    if (element == XmlElement::Rest) m_note.rest = true;
    if (element == XmlElement::Unpitched) m_note.unpitched = true;
    if (element == XmlElement::Pitch) m_note.pitched = true;
    if (element == XmlElement::TimeModification) m_note.tuplet = true;
  }

  // A <sound>'s tempo, and its road signs: in a <direction> they join the
  // direction's symbols and words; elsewhere they mark the measure at once.
  void soundStarts(XmlElement parent, const char** attributes) {
    if (const auto tempo = AttributeOf(attributes, "tempo")) setTempo(NumberOf(*tempo));
    if (!m_current) return;
    DirectionMarks own;
    DirectionMarks& marks = parent == XmlElement::Direction ? m_direction : own;
    marks.segno |= AttributeOf(attributes, "segno").has_value();
    marks.coda |= AttributeOf(attributes, "coda").has_value();
    marks.toCoda |= AttributeOf(attributes, "tocoda").has_value();
    marks.dalSegno |= AttributeOf(attributes, "dalsegno").has_value();
    marks.fine |= AttributeOf(attributes, "fine").has_value();
    marks.daCapo |= AttributeOf(attributes, "dacapo").value_or("") == "yes";
    // A <sound> outside any measure marks nothing.
    if (parent != XmlElement::Direction && !currentPart().measures.empty()) own.applyTo(measureMarks());
  }

  void barlineMark(XmlElement element, const char** attributes) {
    if (!m_current || currentPart().measures.empty()) return;
    MeasureMarks& marks = measureMarks();
    if (element == XmlElement::Repeat) {
      const auto direction = AttributeOf(attributes, "direction").value_or("");
      if (direction == "forward") marks.repeatStart = true;
      if (direction != "backward") return;
      const auto times = NumberOf(AttributeOf(attributes, "times").value_or("2"));
      marks.repeatEnd = std::clamp(static_cast<int>(times.value_or(2)), 1, MostRepeatTimes);
    } else if (element == XmlElement::Ending) {
      const auto type = AttributeOf(attributes, "type").value_or("");
      if (type == "start") marks.ending = EndingNumbers(AttributeOf(attributes, "number").value_or(""));
      if (type == "stop" || type == "discontinue") marks.endingEnd = true;
    }
  }

  // A segno or coda drawn on the bar line.
  void barlineSign(XmlElement element) {
    if (!m_current || currentPart().measures.empty()) return;
    (element == XmlElement::Segno ? measureMarks().segno : measureMarks().coda) = true;
  }

  void partStarts(std::string_view id) {
    m_current = partWithId(id);
    m_time = 0;
    m_measureEnd = 0;
    m_divisions = 1;
    m_transpose = 0;
    m_lastOnset = 0;
  }

  void measureStarts() {
    m_time = m_measureEnd;
    if (!m_current) return;
    WrittenPart& part = currentPart();
    part.measures.push_back({m_time, m_time, part.notes.size(), {}});
  }

  void listedPartEnds(XmlElement element, XmlElement parent, std::string_view value) {
    WrittenPart& listed = m_score.parts[*m_listed];
    if (element == XmlElement::ScorePart) {
      m_listed.reset();
    } else if (element == XmlElement::PartName && parent == XmlElement::ScorePart) {
      listed.name = value;
    } else if (element == XmlElement::InstrumentName && parent == XmlElement::ScoreInstrument) {
      if (listed.instrument.empty()) listed.instrument = value;
    } else if (element == XmlElement::MidiProgram) {
      if (const auto number = NumberOf(value); number && *number >= 1 && *number <= 128 && listed.program == 0)
        listed.program = static_cast<int>(*number);
    } else if (element == XmlElement::MidiChannel) {
      if (const auto number = NumberOf(value); number && listed.channel == 0)
        listed.channel = static_cast<int>(*number);
    } else if (element == XmlElement::MidiUnpitched) {
      listed.unpitched = true;
    }
  }

  void partElementEnds(XmlElement element, XmlElement parent, std::string_view value) {
    switch (element) {
      case XmlElement::Measure:
        if (!currentPart().measures.empty()) currentPart().measures.back().end = m_measureEnd;
        break;
      case XmlElement::Note:
        noteEnds();
        break;
      case XmlElement::Backup:
        m_time =
            std::max(currentPart().measures.empty() ? 0.0 : currentPart().measures.back().start, m_time - m_duration);
        break;
      case XmlElement::Forward:
        advance(m_duration);
        break;
      case XmlElement::Words:
        m_direction.addWords(value);
        break;
      case XmlElement::Direction:
        if (!currentPart().measures.empty()) m_direction.applyTo(measureMarks());
        break;
      default:
        if (parent == XmlElement::Pitch) {
          pitchValue(element, value);
        } else {
          valueEnds(element, parent, value);
        }
    }
  }

  void pitchValue(XmlElement element, std::string_view value) {
    if (element == XmlElement::Step && value.size() == 1 && value[0] >= 'A' && value[0] <= 'G') {
      m_note.step = StepSemitone[static_cast<std::size_t>(value[0] - 'A')];
    } else if (element == XmlElement::Alter) {
      if (const auto number = NumberOf(value); number && std::abs(*number) <= 3) m_note.alter = *number;
    } else if (element == XmlElement::Octave) {
      if (const auto number = NumberOf(value); number && *number >= 0 && *number <= 9)
        m_note.octave = static_cast<int>(*number);
    }
  }

  void valueEnds(XmlElement element, XmlElement parent, std::string_view value) {
    if (element == XmlElement::Duration) {
      if (parent != XmlElement::Note && parent != XmlElement::Backup && parent != XmlElement::Forward) return;
      if (const auto number = NumberOf(value); number && *number >= 0) m_duration = *number / m_divisions;
      if (parent == XmlElement::Note) m_note.duration = m_duration;
    } else if (element == XmlElement::Voice && parent == XmlElement::Note) {
      m_note.voice = value;
    } else if (element == XmlElement::Divisions) {
      if (const auto number = NumberOf(value); number && *number > 0) m_divisions = *number;
    } else if (parent == XmlElement::Time) {
      timeValue(element, value);
    } else if (parent == XmlElement::Transpose) {
      transposeValue(element, value);
    } else {
      metronomeValue(element, value);
    }
  }

  void timeValue(XmlElement element, std::string_view value) {
    if (element == XmlElement::Beats) m_timeBeats = NumberOf(value);
    if (element != XmlElement::BeatType) return;
    if (const auto type = NumberOf(value); type && *type > 0 && m_timeBeats && *m_timeBeats > 0 && !m_score.beatsPerBar)
      m_score.beatsPerBar = *m_timeBeats * 4 / *type;
  }

  void transposeValue(XmlElement element, std::string_view value) {
    const auto number = NumberOf(value);
    if (element == XmlElement::Chromatic && number && std::abs(*number) <= 48)
      m_chromatic = static_cast<int>(std::lround(*number));
    if (element == XmlElement::OctaveChange && number && std::abs(*number) <= 4)
      m_octaveChange = static_cast<int>(std::lround(*number));
    // Written pitch plus this is the sounding pitch.
    m_transpose = m_chromatic + 12 * m_octaveChange;
  }

  void metronomeValue(XmlElement element, std::string_view value) {
    if (element == XmlElement::BeatUnit) {
      for (const auto& [unit, beats] : BeatUnitBeats)
        if (unit == value) m_beatUnit = beats;
    } else if (element == XmlElement::BeatUnitDot) {
      ++m_beatUnitDots;
    } else if (element == XmlElement::PerMinute) {
      m_perMinute = LeadingNumberOf(value);
    } else if (element == XmlElement::Metronome) {
      if (m_beatUnit > 0 && m_perMinute) setTempo(*m_perMinute * m_beatUnit * (2 - std::pow(0.5, m_beatUnitDots)));
    }
  }

  // Parts by index, since a part listed late moves the others in memory;
  // past the most parts read, none.
  std::optional<std::size_t> partWithId(std::string_view id) {
    const auto [found, added] = m_partIndex.try_emplace(std::string(id), m_score.parts.size());
    if (!added) return found->second;
    if (m_score.parts.size() >= LargestScorePartCount) {
      m_partIndex.erase(found);
      m_score.partsCut = true;
      return std::nullopt;
    }
    m_score.parts.emplace_back().id = id;
    return found->second;
  }

  WrittenPart& currentPart() { return m_score.parts[*m_current]; }
  MeasureMarks& measureMarks() { return currentPart().measures.back().marks; }

  void setTempo(std::optional<double> bpm) {
    if (!m_tempo && bpm && *bpm >= 1 && *bpm <= 999) m_tempo = *bpm;
  }

  void advance(double beats) {
    m_time += beats;
    m_measureEnd = std::max(m_measureEnd, m_time);
  }

  void noteEnds() {
    WrittenPart& part = currentPart();
    if (m_note.grace) {
      ++part.graceNotes;
      return;
    }
    const double onset = m_note.chord ? m_lastOnset : m_time;
    if (!m_note.chord) {
      m_lastOnset = m_time;
      advance(m_note.duration);
    }
    if (m_note.cue) return;
    if (m_note.unpitched) part.unpitched = true;
    const std::string_view voice = m_note.voice.empty() ? std::string_view("1") : std::string_view(m_note.voice);
    if (!part.firstVoice) part.firstVoice = voice;
    if (voice != *part.firstVoice) {
      if (m_note.pitched) ++part.otherVoiceNotes;
      return;
    }
    if (!m_note.pitched || m_note.rest) return;
    if (m_note.tuplet) ++part.tupletNotes;
    const int pitch =
        12 * (m_note.octave + 1) + m_note.step + static_cast<int>(std::lround(m_note.alter)) + m_transpose;
    if (pitch < 0 || pitch > 127 || part.measures.empty()) return;
    if (part.notes.size() < LargestPartNotes)
      part.notes.push_back({pitch, onset, m_note.duration, m_note.tieStart, m_note.tieStop});
  }

  XmlParser& m_parser;
  CancelCheck m_cancel;
  std::uint32_t m_elements = 0;
  std::vector<XmlElement> m_path;
  std::string m_text;
  bool m_collecting = false;
  WrittenScore m_score;
  std::unordered_map<std::string, std::size_t> m_partIndex;
  std::optional<std::size_t> m_current;  // the <part> being read
  std::optional<std::size_t> m_listed;   // the <score-part> being read
  NoteBuild m_note;
  DirectionMarks m_direction;
  double m_divisions = 1;
  double m_duration = 0;
  double m_time = 0;
  double m_measureEnd = 0;
  double m_lastOnset = 0;
  int m_transpose = 0;
  int m_chromatic = 0;
  int m_octaveChange = 0;
  std::optional<double> m_tempo;
  std::optional<double> m_timeBeats;
  double m_beatUnit = 0;
  int m_beatUnitDots = 0;
  std::optional<double> m_perMinute;
};

}  // namespace

WrittenScoreReading ReadWrittenScore(std::string_view text, CancelCheck cancel) {
  XmlParser parser;
  ScoreBuilder builder(parser, cancel);
  auto refusal = parser.parse(text, builder);
  cancel.throwIfStopped();
  if (refusal) return {std::nullopt, std::move(*refusal)};
  return {std::move(builder).score(), {}};
}

}  // namespace tonarik

#endif  // TONARIK_HAVE_EXPAT
