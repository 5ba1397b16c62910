// Writing a code's entries as an iMelody object.
#include "imelody_writer.h"

#include <vector>

#include "utf8.h"

namespace tonarik {
namespace {

// What iMelody 1.2 defines, and how the code maps to it:
// - Octaves: the prefix "*n" chooses the octave whose A is 55 × 2^n Hz, so
//   "*3" holds A4 = 440 Hz and C4 (中音域 ド, MIDI 60) is "*3c": MIDI pitch
//   = 12 × (n + 2) + semitone. 低音域 is "*2", 高音域 "*4".
// - A prefix applies only to the note right after it; a note without one is
//   in "*4", the default. Some players keep the last prefix instead, so a
//   note of "*4" right after a note with a prefix gets "*4" written too.
// - Durations: "0" whole, "1" half, "2" quarter, "3" 8th, "4" 16th, "5"
//   32nd; "." dotted. So 4分 "2", 付点8分 "3.", 8分 "3", 16分 "4", 全 "0",
//   付点2分 "1.", 2分 "1", 付点4分 "2.".
// - Sharps are "#" before the letter ("#c"); a rest is "r" with a duration.
// - BEAT is quarter notes a minute, 25-900 (the code's 30-300 fits).
// - Lines are at most 75 bytes: a longer one is folded by CR LF and one
//   space, which a reader drops when it joins the lines again (iMelody
//   follows the IrMC objects in this; its players skip blanks in MELODY).
// - The character set is UTF-8.
constexpr int DefaultOctave = 4;
constexpr std::size_t LongestLine = 75;
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Fold = "\r\n ";

constexpr std::string_view NoteNames[12] = {"c", "#c", "d", "#d", "e", "f", "#f", "g", "#g", "a", "#a", "b"};

std::string_view DurationText(int sixteenths) {
  switch (sixteenths) {
    case 16:
      return "0";
    case 12:
      return "1.";
    case 8:
      return "1";
    case 6:
      return "2.";
    case 4:
      return "2";
    case 3:
      return "3.";
    case 2:
      return "3";
    default:
      return "4";
  }
}

// `line` as it goes into the file, folded where it is too long, without
// splitting a note (`breaks` are the places a fold may go) or a UTF-8
// character. Returns whether it folded.
bool AppendFolded(std::string& out, std::string_view line, const std::vector<std::size_t>& breaks) {
  bool folded = false;
  std::size_t start = 0;
  std::size_t room = LongestLine;
  std::size_t next = 0;  // the first break after `start`
  while (line.size() - start > room) {
    const std::size_t cut = start + room;
    while (next < breaks.size() && breaks[next] <= start) ++next;
    // The last allowed place at or before the cut, else the cut itself,
    // moved back to the start of a UTF-8 character.
    std::size_t place = start;
    while (next < breaks.size() && breaks[next] <= cut) place = breaks[next++];
    if (place == start) {
      place = cut;
      while (place > start + 1 && (static_cast<unsigned char>(line[place]) & 0xC0) == 0x80) --place;
    }
    out += line.substr(start, place - start);
    out += Fold;
    folded = true;
    start = place;
    room = LongestLine - 1;  // the space that starts the folded line
  }
  out += line.substr(start);
  out += LineEnd;
  return folded;
}

void AppendLine(std::string& out, std::string_view line, bool& folded) {
  std::vector<std::size_t> anywhere;
  folded = AppendFolded(out, line, anywhere) || folded;
}

}  // namespace

ScoreFile WriteImelody(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  ScoreFile file;
  std::string& out = file.bytes;
  bool folded = false;
  AppendLine(out, "BEGIN:IMELODY", folded);
  AppendLine(out, "VERSION:1.2", folded);
  AppendLine(out, "FORMAT:CLASS1.0", folded);
  if (!settings.title.empty()) {
    std::string name = "NAME:";
    for (char c : ToUtf8(settings.title))
      if (c != '\r' && c != '\n') name += c;
    AppendLine(out, name, folded);
  }
  AppendLine(out, "BEAT:" + std::to_string(ScoreTempo(settings)), folded);

  // Room at once for the melody line (a few bytes a note), its places to
  // fold and the folded file, so a long melody grows no text step by step.
  std::string melody = "MELODY:";
  melody.reserve(16 + 6 * notes.size());
  std::vector<std::size_t> breaks;
  breaks.reserve(notes.size());
  out.reserve(out.size() + 16 + 6 * notes.size() + 6 * notes.size() / 70 + 16);
  bool prefixBefore = false;
  for (const CodeNote& note : notes) {
    breaks.push_back(melody.size());
    const int pitch = ScorePitch(note);
    if (pitch < 0) {
      melody += 'r';
    } else {
      const int octave = pitch / 12 - 2;
      if (octave != DefaultOctave || prefixBefore) {
        melody += '*';
        melody += std::to_string(octave);
      }
      prefixBefore = octave != DefaultOctave;
      melody += NoteNames[pitch % 12];
    }
    melody += DurationText(LengthSixteenths(note.lengthIndex));
  }
  folded = AppendFolded(out, melody, breaks) || folded;
  AppendLine(out, "END:IMELODY", folded);
  if (folded) file.report.push_back(u"75 バイトを超える行を iMelody の決まりどおり折り返しました");
  return file;
}

}  // namespace tonarik
