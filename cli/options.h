#pragma once
// What one run of tonarik-convert was asked to do, as parsed from its
// command line. main.cpp fills it; convert.cpp carries it out.

#include <optional>
#include <string>
#include <vector>

#include "input_formats.h"
#include "tone_renderer.h"

namespace tonarik::cli {

enum class InputEncoding { Cp932, Utf8 };

// The name that stands for standard input and output on the command line.
inline constexpr const char* StandardStream = "-";

struct ConvertOptions {
  std::string input;                           // a path, or "-" for standard input
  std::vector<std::string> inputs;             // every input named, in order; `input` is the one at work
  std::optional<InputEncoding> inputEncoding;  // --input-encoding; else chosen from the bytes
  bool notes = false;
  bool keys = false;  // --keys: each entry with its key presses
  bool check = false;
  bool code = false;
  bool list = false;                      // --list: the tracks, parts or tunes of a melody file
  bool verify = false;                    // --verify: a recording of the phone and the code it plays
  std::optional<std::string> output;      // -o FILE, "-" for standard output
  std::optional<std::string> outputDir;   // -O DIR: each input's output there, under its own name
  std::optional<std::string> to;          // --to NAME: the output's kind, else by -o's extension
  std::optional<std::string> title;       // --title TEXT (UTF-8); else the input's name without extension
  ToneSettings tone;                      // --wave, and the tempo, for scores and audio files
  std::optional<int> tempoBpm;            // --tempo; else a melody's own tempo, else 120; a recording's grid
  std::optional<InputFormat> from;        // --from; else by the extension, else by the content (InputFormatOf)
  std::optional<int> track;               // --track N: a MIDI file's track, a score's or MML file's part
  std::optional<int> tune;                // --tune N: the X: of an ABC file's tune
  bool standardOutputIsTerminal = false;  // binary output is refused there

  // Whether anything at all was asked for.
  bool hasAction() const {
    return notes || keys || check || code || list || output.has_value() || outputDir.has_value();
  }
};

}  // namespace tonarik::cli
