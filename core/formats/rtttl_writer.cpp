// Writing a code's entries as an RTTTL ringtone.
#include "rtttl_writer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "decimal_text.h"

namespace tonarik {
namespace {

constexpr int LowestOctave = 4;
constexpr std::size_t LongestName = 10;
constexpr std::u16string_view FallbackName = u"Tonarik";
// The order in which equally short defaults are preferred: RTTTL's own
// defaults first.
constexpr std::array<int, 6> Durations = {4, 8, 16, 2, 1, 32};
constexpr std::array<int, 4> Octaves = {6, 5, 4, 7};

constexpr std::array<std::string_view, 12> NoteNames = {"c",  "c#", "d",  "d#", "e",  "f",
                                                        "f#", "g",  "g#", "a",  "a#", "b"};

// An entry as RTTTL writes it: the duration number and its dot.
struct Duration {
  int number;
  bool dotted;
};

Duration DurationOf(int sixteenths) {
  switch (sixteenths) {
    case 16:
      return {1, false};
    case 12:
      return {2, true};
    case 8:
      return {2, false};
    case 6:
      return {4, true};
    case 4:
      return {4, false};
    case 3:
      return {8, true};
    case 2:
      return {8, false};
    default:
      return {16, false};
  }
}

struct RtttlNote {
  Duration duration;
  std::optional<int> pitch;  // MIDI, after the octave move; none for a rest
};

int DigitCount(int value) { return value >= 10 ? 2 : 1; }

// A duration's or an octave's number, 0-99.
void AppendNumber(std::string& text, int value) {
  if (value >= 10) text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

void AppendNote(std::string& text, const RtttlNote& note, int defaultDuration, int defaultOctave) {
  if (note.duration.number != defaultDuration) AppendNumber(text, note.duration.number);
  if (!note.pitch) {
    text += 'p';
  } else {
    text += NoteNames[static_cast<std::size_t>(*note.pitch % 12)];
    const int octave = *note.pitch / 12 - 1;
    if (octave != defaultOctave) AppendNumber(text, octave);
  }
  if (note.duration.dotted) text += '.';
}

std::string Header(int duration, int octave, int tempo) {
  return "d=" + std::to_string(duration) + ",o=" + std::to_string(octave) + ",b=" + std::to_string(tempo) + ":";
}

// The melody's length with each pair of defaults, counted from how many
// notes have each duration and octave rather than written out: the notes
// without the defaults' digits, then the digits each pair leaves on them.
class MelodyLengths {
 public:
  explicit MelodyLengths(const std::vector<RtttlNote>& notes) {
    for (const RtttlNote& note : notes) {
      m_base += (note.pitch ? NoteNames[static_cast<std::size_t>(*note.pitch % 12)].size() : 1) +
                (note.duration.dotted ? 1 : 0);
      m_durationDigits += DigitCount(note.duration.number);
      m_durationCounts[static_cast<std::size_t>(note.duration.number)] += 1;
      if (!note.pitch) continue;
      const int octave = *note.pitch / 12 - 1;
      m_octaveDigits += DigitCount(octave);
      if (octave >= 0 && octave < static_cast<int>(m_octaveCounts.size()))
        m_octaveCounts[static_cast<std::size_t>(octave)] += 1;
    }
    if (!notes.empty()) m_base += notes.size() - 1;  // the commas
  }

  std::size_t with(int duration, int octave) const {
    return m_base + m_durationDigits - m_durationCounts[static_cast<std::size_t>(duration)] * DigitCount(duration) +
           m_octaveDigits - m_octaveCounts[static_cast<std::size_t>(octave)] * DigitCount(octave);
  }

 private:
  std::size_t m_base = 0;
  std::size_t m_durationDigits = 0;
  std::size_t m_octaveDigits = 0;
  std::array<std::size_t, 33> m_durationCounts{};  // by RTTTL's duration number
  std::array<std::size_t, 11> m_octaveCounts{};
};

// The title as a name RTTTL players take.
std::string NameOf(std::u16string_view title) {
  std::string name;
  for (char16_t c : title) {
    if (name.size() == LongestName) break;
    if (c == ' ' && name.empty()) continue;
    if (c >= 0x20 && c < 0x7F && c != ':' && c != ',') name += static_cast<char>(c);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) name.assign(FallbackName.begin(), FallbackName.end());
  return name;
}

}  // namespace

ScoreFile WriteRtttl(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  ScoreFile file;
  int lowest = 127;
  for (const CodeNote& note : notes)
    if (ScorePitch(note) >= 0) lowest = std::min(lowest, ScorePitch(note));
  int move = 0;
  while (lowest != 127 && lowest / 12 - 1 + move < LowestOctave) ++move;

  std::vector<RtttlNote> rtttl;
  rtttl.reserve(notes.size());
  for (const CodeNote& note : notes) {
    const int pitch = ScorePitch(note);
    RtttlNote written{DurationOf(LengthSixteenths(note.lengthIndex)), std::nullopt};
    if (pitch >= 0) written.pitch = pitch + 12 * move;
    rtttl.push_back(written);
  }

  // Each default is a character saved on every note that has it, and the
  // header's digits; the shortest text over all pairs is found by counting.
  const MelodyLengths lengths(rtttl);
  const int tempo = ScoreTempo(settings);
  std::size_t shortest = 0;
  std::pair<int, int> best{Durations[0], Octaves[0]};
  for (int duration : Durations) {
    for (int octave : Octaves) {
      const std::size_t size = Header(duration, octave, tempo).size() + lengths.with(duration, octave);
      if (shortest == 0 || size < shortest) {
        shortest = size;
        best = {duration, octave};
      }
    }
  }
  const std::string name = NameOf(settings.title);
  // No line end: a ringtone is one line, and some players take whatever
  // follows the last note as part of it.
  file.bytes.reserve(name.size() + 1 + shortest);
  file.bytes.append(name).append(":").append(Header(best.first, best.second, tempo));
  for (std::size_t n = 0; n < rtttl.size(); ++n) {
    if (n > 0) file.bytes += ',';
    AppendNote(file.bytes, rtttl[n], best.first, best.second);
  }

  if (move > 0)
    file.report.push_back(u"RTTTL の音域（オクターブ 4〜7）に入れるため、曲全体を " + DecimalText(move) +
                          u" オクターブ上げました");
  if (!settings.title.empty() && std::u16string(name.begin(), name.end()) != settings.title)
    file.report.push_back(u"名前は RTTTL で使える英数字 10 文字までなので「" +
                          std::u16string(name.begin(), name.end()) + u"」にしました");
  return file;
}

}  // namespace tonarik
