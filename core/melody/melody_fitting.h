#pragma once
// A melody read from an outside format fitted to what the phone can enter:
// its three registers (C3-B5), sharps only, and the eight lengths on the
// grid of 16th notes. The report says what had to change.

#include <string>
#include <vector>

#include "code_note.h"
#include "expected.h"
#include "melody_voice.h"
#include "text_format.h"

namespace tonarik {

struct FittingReport {
  int notesRead = 0;
  int notesWritten = 0;         // notes in the code, rests not counted
  int octaveMove = 0;           // whole octaves the melody moved, up positive
  int notesMovedIntoRange = 0;  // notes still outside after the move, folded in
  int durationsSplit = 0;       // notes whose length is none of the eight
  int chordsReduced = 0;
  int skippedCommands = 0;
  double tempoBpm = 120;
  double silentBarsBefore = 0;           // silence before the first note, dropped
  double silentBarsAfter = 0;            // silence after the last note the file had, dropped
  std::vector<std::u16string> warnings;  // the reader's

  bool operator==(const FittingReport&) const = default;
};

struct FittedMelody {
  std::vector<CodeNote> notes;
  FittingReport report;

  bool operator==(const FittedMelody&) const = default;
};

// The longest melody taken, in quarter-note beats from the start: far beyond
// any ringtone, and it keeps a tiny file that claims hours of silence from
// turning into millions of rests.
inline constexpr double LongestMelodyBeats = 100000;

// The fitted melody, or why it cannot be entered at all.
Expected<FittedMelody, std::u16string> FitMelody(const MelodyVoice& voice);

// Beyond this many notes a melody is still brought in, with a line that a
// phone holds far fewer.
inline constexpr int ManyNotes = 1000;

// Whether the report has anything to tell beyond the counts and the tempo.
bool AnythingAdjusted(const FittingReport& report);

// The report as Japanese lines, for a message box or standard error.
std::vector<std::u16string> ReportLines(const FittingReport& report);

}  // namespace tonarik
