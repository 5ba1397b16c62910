#pragma once
// A score's measures in the order they are played: repeats, first and
// second endings, D.C., D.S., To Coda and Fine, as a score editor plays
// them back.

#include <cstddef>
#include <vector>

namespace tonarik {

// What a measure holds of the score's road signs.
struct MeasureMarks {
  bool repeatStart = false;  // |: at its start
  int repeatEnd = 0;         // :| at its end: the times its section is played, 0 when none
  std::vector<int> ending;   // the numbers of an ending that begins here ("1, 2"), empty when none
  bool endingEnd = false;    // an ending ends with this measure
  bool segno = false;        // the sign a D.S. goes back to
  bool coda = false;         // the coda a To Coda goes on to
  bool toCoda = false;       // after a D.C. or D.S., on to the coda at its end
  bool daCapo = false;       // back to the start at its end
  bool dalSegno = false;     // back to the segno at its end
  bool fine = false;         // after a D.C. or D.S., the end of the piece

  bool operator==(const MeasureMarks&) const = default;
};

// The measures by their index, in the order they are played, at most
// `largest` of them. A repeat's section starts after the last repeat or
// final ending before it when it has no |:; on a pass an ending plays when
// it holds the pass's number. One D.C. or D.S. is taken; after it repeats
// are not played again and an ending plays only when it is its group's last;
// the piece ends at Fine, and goes on to the coda at the first To Coda.
std::vector<std::size_t> PlayedMeasures(const std::vector<MeasureMarks>& marks, std::size_t largest);

}  // namespace tonarik
