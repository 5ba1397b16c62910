#pragma once
// Where the melody's sound goes: the system's audio output, or a recorder in
// the tests. The output pulls the samples from the stream as it needs them
// and keeps its own clock of what has been heard.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "tone_renderer.h"

namespace tonarik {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Starts sounding `stream` from its start, ending what sounded before.
  // Nothing on success, else the reason (no device, no sound server, …).
  virtual std::optional<QString> start(ToneStream stream) = 0;

  // Ends the sound at once. Harmless when nothing sounds.
  virtual void stop() = 0;

  // How many samples have been heard since start(), by the device's own
  // clock; the output keeps sounding silence after the stream's end, so the
  // clock goes on until stop().
  virtual std::int64_t playedSamples() const = 0;

  // Why the sound ended by itself after a good start (the device went away,
  // the server quit), or nothing while it sounds.
  virtual std::optional<QString> failure() const = 0;
};

// The system's default output: through the PulseAudio server where the
// build has its module and a server answers, else through Qt Multimedia.
// Nothing of either is loaded until the first start(), so a program that
// never plays pays nothing for it.
std::unique_ptr<AudioOutput> MakeSystemAudioOutput();

}  // namespace tonarik
