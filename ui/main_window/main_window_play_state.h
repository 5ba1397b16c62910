#pragma once
// What the main window keeps for its 演奏 menu, apart from the window's
// own members so that playback does not spread through MainWindow.

#include <QString>
#include <memory>
#include <vector>

#include "audio_input.h"
#include "playback.h"
#include "sound_output.h"
#include "tone_renderer.h"

namespace tonarik {

struct MainWindowPlayState {
  // Where the sound goes: a stand-in given by the tests, or else the
  // system's output, made at the first 再生.
  AudioOutput* output = nullptr;
  std::unique_ptr<AudioOutput> systemOutput;
  // Where a sung melody comes from: a stand-in given by the tests, or else
  // the system's input, made when 歌って入力 first opens.
  AudioInput* input = nullptr;
  std::unique_ptr<AudioInput> systemInput;
  // Made at the first 再生. Declared after the output so that it goes first:
  // it still stops the output it plays to, which may be the one held here.
  std::unique_ptr<Playback> playback;

  // Chosen in the menu; kept until the program ends.
  ToneSettings tone;

  // The code's entry of each note of the melody now sounding, by its index.
  std::vector<int> soundingEntries;
  // While a selection loops (the roll's Shift+Space): its entries, played
  // again at each end until stopped.
  std::vector<int> loopEntries;
  // The status the last reading showed, so that a good reading can take
  // it away again without touching a note's sentence.
  QString problemStatus;

  QString exportFileName;  // the file written last; none before the first export
};

}  // namespace tonarik
