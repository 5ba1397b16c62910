#pragma once
// The choice between a sound device that talks to a sound server which may
// not be running (the PulseAudio output or input) and a fallback (Qt
// Multimedia's), one piece of code for the output and the input.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "expected.h"

namespace tonarik {

// A Device (AudioOutput, AudioInput) on a sound server: after a start that
// failed it tells whether any server answered, so that the caller can try
// another device where none did.
template <class Device>
class ServerDevice : public Device {
 public:
  // Whether a sound server was there at the last start(): false only when
  // none is (nothing listens where the server would be) or none can be
  // reached at all; true after a good start and after any other failure,
  // which is the server's to report.
  virtual bool serverAnswered() const = 0;
};

// Makes a device, or says why it cannot (its module does not load).
template <class Device>
using DeviceMaker = std::function<Expected<std::unique_ptr<Device>, QString>()>;

// Starts `preferred` wherever a sound server answers it, and `fallback` at
// a start where none does; each is made at the first start that needs it.
// Once `preferred` has started well it stays: a server that is gone for a
// while (restarting) is its device's failure to report, not a reason to
// change. Until then each start asks it first, so a server that comes up
// later is found. `preferred` may be empty (a build without it).
template <class Device>
class SoundServerChoice {
 public:
  // `moduleFailure` has a %1 for the loader's reason when no module loads.
  SoundServerChoice(DeviceMaker<ServerDevice<Device>> preferred, DeviceMaker<Device> fallback, QString moduleFailure)
      : m_makePreferred(std::move(preferred)), m_makeFallback(std::move(fallback)),
        m_moduleFailure(std::move(moduleFailure)) {}

  // Starts the chosen device by `startOne(device)`; what it says, or why
  // no module loads.
  std::optional<QString> start(const std::function<std::optional<QString>(Device&)>& startOne) {
    if (m_serverSettled) return startOne(*m_preferred);
    if (m_current) m_current->stop();
    m_current = nullptr;
    std::optional<QString> preferredFailure;
    if (ServerDevice<Device>* preferred = preferredDevice()) {
      preferredFailure = startOne(*preferred);
      if (!preferredFailure) {
        m_current = preferred;
        m_serverSettled = true;
        return std::nullopt;
      }
      if (preferred->serverAnswered()) return preferredFailure;
    }
    if (!m_fallback) {
      auto made = m_makeFallback();
      if (!made) return preferredFailure ? *preferredFailure : m_moduleFailure.arg(made.error());
      m_fallback = std::move(*made);
    }
    auto fallbackFailure = startOne(*m_fallback);
    if (!fallbackFailure) {
      m_current = m_fallback.get();
      return std::nullopt;
    }
    // Where a server of the preferred kind is missing, its reason says more.
    return preferredFailure ? preferredFailure : fallbackFailure;
  }

  // The device that started last, if it started well.
  Device* current() const { return m_current; }

 private:
  // The preferred device, made at the first call; none when the build has
  // none or its module does not load (then it is not asked again).
  ServerDevice<Device>* preferredDevice() {
    if (!m_preferred && m_makePreferred) {
      auto made = m_makePreferred();
      m_makePreferred = nullptr;
      if (made) m_preferred = std::move(*made);
    }
    return m_preferred.get();
  }

  DeviceMaker<ServerDevice<Device>> m_makePreferred;
  DeviceMaker<Device> m_makeFallback;
  QString m_moduleFailure;
  std::unique_ptr<ServerDevice<Device>> m_preferred;
  std::unique_ptr<Device> m_fallback;
  Device* m_current = nullptr;
  bool m_serverSettled = false;  // the preferred one has started well: it stays
};

}  // namespace tonarik
