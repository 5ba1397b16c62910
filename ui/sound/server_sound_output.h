#pragma once
// An audio output that talks to a sound server which may not be running:
// after a start that failed it tells whether any server answered, so that
// the caller can try another output where none did.

#include <QString>
#include <functional>
#include <memory>

#include "expected.h"
#include "sound_output.h"

namespace tonarik {

class ServerAudioOutput : public AudioOutput {
 public:
  // Whether a sound server was there at the last start(): false only when
  // none is (nothing listens where the server would be) or none can be
  // reached at all; true after a good start and after any other failure,
  // which is the server's to report.
  virtual bool serverAnswered() const = 0;
};

// Makes an output, or says why it cannot (its module does not load).
template <class Output>
using AudioOutputMaker = std::function<Expected<std::unique_ptr<Output>, QString>()>;

// Sounds through `preferred` wherever a sound server answers it, and through
// `fallback` at a start where none does; each is made at the first start
// that needs it. Once `preferred` has started well it stays: a server that
// is gone for a while (restarting) is its output's failure to report, not a
// reason to change. Until then each start asks it first, so a server that
// comes up later is found. `preferred` may be empty (a build without it).
std::unique_ptr<AudioOutput> MakeFallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred,
                                                     AudioOutputMaker<AudioOutput> fallback);

}  // namespace tonarik
