#pragma once
// What a microphone hears in the tests of the windows that record: the
// program's own renderer playing notes, and silence, as float samples.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "code_note.h"
#include "tone_renderer.h"

namespace tonarik::testing {

inline std::vector<float> RenderedSamples(const std::vector<CodeNote>& notes, const ToneSettings& settings) {
  std::vector<float> samples;
  for (const std::int16_t sample : RenderAll(notes, settings)) samples.push_back(sample / 32768.0f);
  return samples;
}

inline std::vector<float> SilentSamples(double seconds, int sampleRate) {
  return std::vector<float>(static_cast<std::size_t>(seconds * sampleRate));
}

}  // namespace tonarik::testing
