#pragma once
// Where a sung melody comes from: the system's default audio input, or a
// stand-in in the tests. The input keeps what it records until it is taken.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tonarik {

class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // Starts recording, ending a recording before. Nothing on success, else
  // the reason (the sound module, no input device, …).
  virtual std::optional<QString> start() = 0;

  // Ends the recording. Harmless when none runs.
  virtual void stop() = 0;

  // What was recorded since start() or the last call: one channel (all of
  // the device's mixed), full scale 1, at sampleRate().
  virtual std::vector<float> takeSamples() = 0;

  // The rate of the samples; 0 before a good start().
  virtual int sampleRate() const = 0;

  // Why the recording ended by itself after a good start (the device went
  // away, the server quit), or nothing while it records.
  virtual std::optional<QString> failure() const = 0;
};

// The system's default input: from the PulseAudio server where the build
// has its module and a server answers, else through Qt Multimedia. Nothing
// of either is loaded until the first start(), which the 歌って入力 dialog
// makes when it opens.
std::unique_ptr<AudioInput> MakeSystemAudioInput();

}  // namespace tonarik
