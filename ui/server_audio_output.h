#pragma once
// An audio output that talks to a sound server which may not be running:
// after a start that failed it tells whether any server answered, so that
// the caller can try another output where none did.

#include <QString>
#include <functional>
#include <memory>

#include "audio_output.h"
#include "expected.h"

namespace tonarik {

class ServerAudioOutput : public AudioOutput {
 public:
  // Whether the last start() reached a sound server (true after a start
  // that succeeded or failed for another reason than no server).
  virtual bool serverAnswered() const = 0;
};

// Makes an output, or says why it cannot (its module does not load).
template <class Output>
using AudioOutputMaker = std::function<Expected<std::unique_ptr<Output>, QString>()>;

// Sounds through `preferred` wherever a sound server answers it, and through
// `fallback` on a system where none does; each is made at the first start
// that needs it. The first good start settles which one plays from then on:
// once a server has answered, its output stays, and a server that is gone
// for a while (restarting) is its output's failure to report, not a reason
// to change. `preferred` may be empty (a build without it).
std::unique_ptr<AudioOutput> MakeFallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred,
                                                     AudioOutputMaker<AudioOutput> fallback);

}  // namespace tonarik
