#pragma once
// The sound modules: tonarik_audio_pulse (the output and input on the
// PulseAudio client library, where the build has it) and tonarik_audio_qt
// (Qt Multimedia's output and input), each loaded when it is first needed so
// that starting the program loads none of them.

#include <QFunctionPointer>
#include <QString>
#include <memory>

#include "expected.h"

namespace tonarik {

// The entry `name` of the module `module` (its file name without the
// suffix), the module loaded first if it is not yet, or the loader's reason
// why it cannot be.
Expected<QFunctionPointer, QString> SoundModuleEntry(const char* module, const char* name);

// What the entry `entry` of `module`, a maker of a Device, makes.
template <class Device>
Expected<std::unique_ptr<Device>, QString> MadeByModule(const char* module, const char* entry) {
  const Expected<QFunctionPointer, QString> make = SoundModuleEntry(module, entry);
  if (!make) return Unexpected(make.error());
  return std::unique_ptr<Device>(reinterpret_cast<Device* (*)()>(*make)());
}

}  // namespace tonarik
