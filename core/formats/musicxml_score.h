#pragma once
// What the MusicXML reader takes from a partwise score, as written: each
// part's notes of its first voice with their measures, and the marks of the
// score's repeats and jumps, before they are played out into voices.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cancel_token.h"
#include "melody_part.h"
#include "score_repeats.h"

namespace tonarik {

// The most parts read; a score of more reads its first ones and says so.
inline constexpr std::size_t LargestScorePartCount = 1000;

// A note as written, in beats from the part's start.
struct WrittenNote {
  int pitch = 60;
  double onset = 0;
  double duration = 0;
  bool tieStart = false;
  bool tieStop = false;
};

// A measure of a part: where it starts and ends as written, and its first
// note (its notes run to the next measure's first).
struct WrittenMeasure {
  double start = 0;
  double end = 0;
  std::size_t firstNote = 0;
  MeasureMarks marks;
};

struct WrittenPart {
  std::string id;
  std::string name;
  std::string instrument;
  int program = 0;  // 1-128 as MusicXML counts, 0 when none
  int channel = 0;  // 1-16, 0 when none
  bool unpitched = false;
  std::vector<WrittenNote> notes;
  std::vector<WrittenMeasure> measures;
  std::optional<std::string> firstVoice;
  int graceNotes = 0;
  int tupletNotes = 0;
  int otherVoiceNotes = 0;
};

struct WrittenScore {
  std::vector<WrittenPart> parts;     // in the order of the part list
  std::optional<double> tempoBpm;     // the first tempo
  std::optional<double> beatsPerBar;  // of the first time signature
  bool partsCut = false;              // more parts than LargestScorePartCount
};

// The score in a MusicXML text, or the reason it is refused ("3行5列: …").
// A stop asked of `cancel` throws WorkCancelled. Built only with expat.
struct WrittenScoreReading {
  std::optional<WrittenScore> score;
  std::u16string refusal;
};
WrittenScoreReading ReadWrittenScore(std::string_view text, CancelCheck cancel = {});

// The parts of a score as voices, its measures in the order they are played.
std::vector<MelodyPart> PlayedParts(const WrittenScore& score);

}  // namespace tonarik
