// Laying out a code's entries in bars of 4/4 for the staff-notation writers.
#include "score_bars.h"

#include <algorithm>

#include "decimal_text.h"

namespace tonarik {

ScoreBars LayOutBars(std::span<const CodeNote> notes) {
  ScoreBars laid;
  // Room for the bars at once, and in each for the usual pieces of a bar,
  // so a long melody's layout allocates once a bar, not once a piece.
  std::size_t sixteenths = 0;
  for (const CodeNote& note : notes) sixteenths += static_cast<std::size_t>(LengthSixteenths(note.lengthIndex));
  laid.bars.reserve(sixteenths / SixteenthsPerBar + 1);
  int position = 0;  // in the current bar
  auto barHere = [&]() -> std::vector<ScorePiece>& {
    if (laid.bars.empty() || position == SixteenthsPerBar) {
      laid.bars.emplace_back().reserve(8);
      position = 0;
    }
    return laid.bars.back();
  };
  for (const CodeNote& note : notes) {
    const int pitch = ScorePitch(note);
    int left = LengthSixteenths(note.lengthIndex);
    int barsTouched = 0;
    while (left > 0) {
      std::vector<ScorePiece>& bar = barHere();
      ++barsTouched;
      int inBar = std::min(left, SixteenthsPerBar - position);
      left -= inBar;
      // Longest first, so a piece that no single note shows becomes a long
      // note and a short one after it.
      while (inBar > 0) {
        const int length =
            *std::find_if(std::begin(ShownLengths), std::end(ShownLengths), [&](int shown) { return shown <= inBar; });
        inBar -= length;
        bar.push_back({pitch, length, position, pitch >= 0 && (inBar > 0 || left > 0)});
        position += length;
      }
    }
    if (pitch >= 0 && barsTouched > 1) ++laid.notesAcrossBarLines;
  }
  return laid;
}

std::size_t PieceCount(const ScoreBars& laid) {
  std::size_t pieces = 0;
  for (const auto& bar : laid.bars) pieces += bar.size();
  return pieces;
}

std::u16string AcrossBarLinesReport(int notes) {
  return u"小節線をまたぐ音符を分けてタイでつなぎました: " + DecimalText(notes);
}

}  // namespace tonarik
