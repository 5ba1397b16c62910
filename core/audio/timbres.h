#pragma once
// The timbres the melody sounds in, one row each: what the tool's --wave
// calls it, what the window's 音色 menu shows, and the General MIDI
// instrument a score of it gets. The renderer draws each row's wave
// (tone_renderer.cpp); everything else finds the timbre here, so a new one
// is its row and its wave.

#include <array>
#include <string_view>

#include "tone_renderer.h"

namespace tonarik {

struct TimbreRow {
  Waveform waveform;
  std::string_view optionName;  // --wave NAME
  std::string_view shownName;   // the window's menu item, as form1.ui writes it
  int generalMidiProgram;       // from 0, as a MIDI program change takes it
};

// The lead sounds of General MIDI stand for the timbres where one fits: the
// square is Lead 1 (square); the triangle, whose upper harmonics fall away
// fast, is Lead 3 (calliope), the soft hollow lead; a sine has no lead of its
// own and is the Ocarina, the nearest to a pure tone. The first row is the
// default.
inline constexpr std::array<TimbreRow, 3> Timbres = {{
    {Waveform::Square, "square", "矩形波", 80},
    {Waveform::Triangle, "triangle", "三角波", 82},
    {Waveform::Sine, "sine", "正弦波", 79},
}};

// The row of `waveform`.
constexpr const TimbreRow& TimbreOf(Waveform waveform) {
  for (const TimbreRow& row : Timbres)
    if (row.waveform == waveform) return row;
  return Timbres.front();
}

}  // namespace tonarik
