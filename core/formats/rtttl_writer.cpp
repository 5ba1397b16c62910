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

std::string NoteText(const RtttlNote& note, int defaultDuration, int defaultOctave) {
  std::string text;
  if (note.duration.number != defaultDuration) text += std::to_string(note.duration.number);
  if (!note.pitch) {
    text += 'p';
  } else {
    text += NoteNames[static_cast<std::size_t>(*note.pitch % 12)];
    const int octave = *note.pitch / 12 - 1;
    if (octave != defaultOctave) text += std::to_string(octave);
  }
  if (note.duration.dotted) text += '.';
  return text;
}

std::string MelodyText(const std::vector<RtttlNote>& notes, int duration, int octave) {
  std::string text;
  for (const RtttlNote& note : notes) {
    if (!text.empty()) text += ',';
    text += NoteText(note, duration, octave);
  }
  return text;
}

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
  for (const CodeNote& note : notes) {
    const int pitch = ScorePitch(note);
    RtttlNote written{DurationOf(LengthSixteenths(note.lengthIndex)), std::nullopt};
    if (pitch >= 0) written.pitch = pitch + 12 * move;
    rtttl.push_back(written);
  }

  // Each default is a character saved on every note that has it, and the
  // header's digits; the shortest text over all pairs is found by trying them.
  std::string best;
  for (int duration : Durations) {
    for (int octave : Octaves) {
      std::string text = "d=" + std::to_string(duration) + ",o=" + std::to_string(octave) +
                         ",b=" + std::to_string(ScoreTempo(settings)) + ":" + MelodyText(rtttl, duration, octave);
      if (best.empty() || text.size() < best.size()) best = std::move(text);
    }
  }
  const std::string name = NameOf(settings.title);
  // No line end: a ringtone is one line, and some players take whatever
  // follows the last note as part of it.
  file.bytes = name + ":" + best;

  if (move > 0)
    file.report.push_back(u"RTTTL の音域（オクターブ 4〜7）に入れるため、曲全体を " + DecimalText(move) +
                          u" オクターブ上げました");
  if (!settings.title.empty() && std::u16string(name.begin(), name.end()) != settings.title)
    file.report.push_back(u"名前は RTTTL で使える英数字 10 文字までなので「" +
                          std::u16string(name.begin(), name.end()) + u"」にしました");
  return file;
}

}  // namespace tonarik
