#pragma once
// ABC tunes, the text notation of folk-tune collections, read into one
// voice. A file may hold many tunes, each opened by its X: line (its
// reference number) and ended by a blank line; a file without X: is one
// tune. The header's K: (key and mode, with added accidentals), L: (the
// unit length; without it 1/16 under a meter below 3/4, else 1/8), M: and
// Q: (the first tempo) hold; in the body the same fields, on their own line
// or inline as [K:…]. Notes are A-G a-g with ^ ^^ _ __ = accidentals that
// hold to the end of the bar, octave marks , and ', lengths (2, /2, /, 3/2)
// and the broken rhythms > and < (3:1); - ties; z and x rest, Z and X rest
// whole bars; a chord [CEG] gives its top note; (3 and (p:q:r are tuplets;
// repeats |: :| :: with first and second endings [1 [2 (or |1 :|2) are
// played out. Grace notes {…} take no time and are skipped and counted;
// decorations !…! +…+ .~HLMOPSTuv, chord symbols "…", lyrics and other
// fields are ignored; of several voices (V:) only the first is read. The
// parts of a tune (P:A, P:B in the body) play in the order of the header's
// P: (P:AABB, P:(AB)2C), as the ABC standard defines.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abc_text.h"
#include "text_melody_reading.h"

namespace tonarik {

struct AbcTune {
  int referenceNumber = 0;  // its X:, 0 when the file has none
  std::u16string title;     // its first T:, "" when none
  int line = 1;             // of its X: line

  bool operator==(const AbcTune&) const = default;
};

// The tunes of a file in their order, for the user to choose from.
std::vector<AbcTune> ListAbcTunes(std::string_view text);

// The tunes of a file, each read when asked: a book of many tunes keeps
// its lines and its list, not a voice of every tune. The text must outlive it.
class AbcBook {
 public:
  explicit AbcBook(std::string_view text);

  const std::vector<AbcTune>& tunes() const { return m_tunes; }
  // The voice of tunes()[index].
  MelodyVoice voice(std::size_t index) const;

 private:
  std::vector<AbcLine> m_lines;
  std::vector<AbcTune> m_tunes;
  std::vector<std::pair<std::size_t, std::size_t>> m_ranges;  // each tune's lines [first, end)
};

// The tune whose X: is `referenceNumber`, or the first tune of the file when
// it is 0. `text` is UTF-8 (a byte-order mark is skipped).
TextMelodyReading ReadAbc(std::string_view text, int referenceNumber = 0);

}  // namespace tonarik
