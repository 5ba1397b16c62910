#pragma once
// The values of an ABC tune's K: and Q: fields.

#include <array>
#include <optional>
#include <string_view>

namespace tonarik {

// What a K: field sets: the accidental of each letter C-G A B (0-6) and an
// octave clef's shift of the sounding pitch.
struct AbcKey {
  std::array<int, 7> accidentals{};
  int octaveShift = 0;
};

// A K: value: a key and mode ("G", "Am", "Dmix", "HP", "none") with added
// accidentals ("K:D =c ^g", "C^f"); a value without a key ("clef=bass")
// keeps the key. Every K: says the octave clef anew.
void ApplyAbcKeyField(std::string_view value, AbcKey& key);

// A Q: value as quarter notes a minute: "1/4=120", "3/8=60",
// "\"Allegro\" 1/4=96", or a bare "120", which abc2midi, the player most
// tunes are checked with, takes as quarter notes. Nothing when it holds no
// tempo from 1 to 999.
std::optional<double> AbcTempoBpm(std::string_view value);

}  // namespace tonarik
