#pragma once
// The output that talks to a sound server which may not be running, and
// the choice between it and a fallback (sound_server_choice.h).

#include "sound_output.h"
#include "sound_server_choice.h"

namespace tonarik {

using ServerAudioOutput = ServerDevice<AudioOutput>;

template <class Output>
using AudioOutputMaker = DeviceMaker<Output>;

// Sounds through `preferred` wherever a sound server answers it, and through
// `fallback` at a start where none does, as SoundServerChoice chooses.
std::unique_ptr<AudioOutput> MakeFallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred,
                                                     AudioOutputMaker<AudioOutput> fallback);

}  // namespace tonarik
