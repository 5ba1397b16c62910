#pragma once
// A score's measures in the order they are played: repeats, first and
// second endings, D.C., D.S., To Coda and Fine, as a score editor plays
// them back.

#include <cstddef>
#include <vector>

namespace tonarik {

// Where a D.C. or D.S. plays to, as its words say: "al Fine", "al Coda",
// to the end ("D.C." alone), or unsaid (a jump without words: to a Fine or
// on at a To Coda, whichever the score has).
enum class JumpUntil { Unsaid, Fine, Coda, End };

// What a measure holds of the score's road signs.
struct MeasureMarks {
  bool repeatStart = false;             // |: at its start
  int repeatEnd = 0;                    // :| at its end: the times its section is played, 0 when none
  std::vector<int> ending;              // the numbers of an ending that begins here ("1, 2"), empty when none
  bool endingEnd = false;               // an ending ends with this measure
  bool segno = false;                   // the sign a D.S. goes back to
  bool coda = false;                    // the coda a To Coda goes on to
  bool toCoda = false;                  // after a D.C. or D.S., on to the coda at its end
  bool daCapo = false;                  // back to the start at its end
  bool dalSegno = false;                // back to the segno at its end
  bool fine = false;                    // after a D.C. or D.S., the end of the piece
  JumpUntil until = JumpUntil::Unsaid;  // of its D.C. or D.S.

  bool operator==(const MeasureMarks&) const = default;
};

// The measures by their index, in the order they are played, at most
// `largest` of them. A repeat goes back to the last |: before it, else to
// the start, and each :| goes back its times only once; on a pass an
// ending plays when it holds the pass's number. One D.C. or D.S. is taken,
// and one "al Fine" or "al Coda" only when the score has a Fine or a coda;
// after it repeats are not played again, an ending plays only when it is
// its group's last, the piece ends at Fine and goes on to the coda at the
// first To Coda (as far as the jump's words ask).
std::vector<std::size_t> PlayedMeasures(const std::vector<MeasureMarks>& marks, std::size_t largest);

}  // namespace tonarik
