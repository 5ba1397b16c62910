#pragma once
// The entries of a code laid out in bars of 4/4, as staff notation writes
// them: what the MusicXML and ABC writers share. An entry that crosses a bar
// line is split there, and each part of a bar becomes notes of the lengths a
// score can show (a 16th, 8th, dotted 8th, quarter, dotted quarter, half,
// dotted half, whole), joined by ties.

#include <span>
#include <string>
#include <vector>

#include "code_note.h"
#include "score_writing.h"

namespace tonarik {

struct ScorePiece {
  int midiPitch = -1;      // -1 for a rest
  int sixteenths = 4;      // one of the lengths above
  int start = 0;           // in sixteenths from the start of its bar
  bool tieToNext = false;  // the next piece is the same note held on (never for a rest)

  bool operator==(const ScorePiece&) const = default;
};

struct ScoreBars {
  std::vector<std::vector<ScorePiece>> bars;  // the last bar may be short
  int notesAcrossBarLines = 0;                // notes split at a bar line

  bool operator==(const ScoreBars&) const = default;
};

ScoreBars LayOutBars(std::span<const CodeNote> notes);

// The pieces in all the bars: what a writer sizes its text by.
std::size_t PieceCount(const ScoreBars& laid);

// The report's line for notes split at bar lines and tied.
std::u16string AcrossBarLinesReport(int notes);

// The lengths a score shows as one note, longest first.
inline constexpr int ShownLengths[] = {16, 12, 8, 6, 4, 3, 2, 1};

}  // namespace tonarik
