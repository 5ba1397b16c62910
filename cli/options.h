#pragma once
// What one run of tonarik-convert was asked to do, as parsed from its
// command line. main.cpp fills it; convert.cpp carries it out.

#include <optional>
#include <string>

#include "tone_renderer.h"

namespace tonarik::cli {

enum class InputEncoding { Cp932, Utf8 };

struct ConvertOptions {
  std::string input;  // a path, or "-" for standard input
  InputEncoding inputEncoding = InputEncoding::Cp932;
  bool notes = false;
  bool check = false;
  bool code = false;
  std::optional<std::string> output;  // -o FILE
  ToneSettings tone;                  // --tempo, --wave: for audio files

  // Whether anything at all was asked for.
  bool hasAction() const { return notes || check || code || output.has_value(); }
};

}  // namespace tonarik::cli
