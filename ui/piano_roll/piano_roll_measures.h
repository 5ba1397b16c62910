#pragma once
// The piano roll's measures, in pixels, shared by its geometry and its
// painting.

#include <array>

#include "note_values.h"

namespace tonarik::roll {

inline constexpr int RulerHeight = 22;
inline constexpr int KeysWidth = 76;
inline constexpr int BandNameWidth = 20;
inline constexpr int RowHeight = 14;
inline constexpr int RestGap = 6;
inline constexpr int RestLaneHeight = 18;
inline constexpr int BottomMargin = 4;
inline constexpr int PlotHeight = SemitoneCount * RowHeight + RestGap + RestLaneHeight + BottomMargin;
// How near a note's right end a press takes the end rather than the note.
inline constexpr int EndGrip = 3;
// How far the mouse moves before a press becomes a drag.
inline constexpr int DragDistance = 3;
// How near a problem's mark the mouse shows its message.
inline constexpr int ProblemReach = 4;

// Pixels per sixteenth note at each zoom step.
inline constexpr std::array<int, 10> ColumnWidths = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48};
inline constexpr int DefaultZoomStep = 5;
// Grid lines for every sixteenth only where they stand this far apart.
inline constexpr int SixteenthLineSpacing = 6;
inline constexpr int BeatSixteenths = 4;

}  // namespace tonarik::roll
