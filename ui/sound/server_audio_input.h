#pragma once
// The input that records from a sound server which may not be running,
// and the choice between it and a fallback (sound_server_choice.h).

#include "audio_input.h"
#include "sound_server_choice.h"

namespace tonarik {

using ServerAudioInput = ServerDevice<AudioInput>;

// Records through `preferred` wherever a sound server answers it, and
// through `fallback` at a start where none does, as SoundServerChoice
// chooses.
std::unique_ptr<AudioInput> MakeFallbackAudioInput(DeviceMaker<ServerAudioInput> preferred,
                                                   DeviceMaker<AudioInput> fallback);

}  // namespace tonarik
