// Loading the sound output's module at the first 再生: the PulseAudio one
// where the build has it and a server answers, else Qt Multimedia's.
#include "server_sound_output.h"
#include "sound_module.h"
#include "sound_output.h"

namespace tonarik {
namespace {

class FallbackAudioOutput final : public AudioOutput {
 public:
  FallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred, AudioOutputMaker<AudioOutput> fallback)
      : m_makePreferred(std::move(preferred)), m_makeFallback(std::move(fallback)) {}

  std::optional<QString> start(ToneStream stream) override {
    if (m_serverSettled) return m_preferred->start(std::move(stream));
    if (m_current) m_current->stop();
    m_current = nullptr;
    std::optional<QString> preferredFailure;
    if (ServerAudioOutput* preferred = preferredOutput()) {
      // A copy, kept for the fallback until a server has answered.
      preferredFailure = preferred->start(stream);
      if (!preferredFailure) {
        m_current = preferred;
        m_serverSettled = true;
        return std::nullopt;
      }
      if (preferred->serverAnswered()) return preferredFailure;
    }
    if (!m_fallback) {
      auto made = m_makeFallback();
      if (!made) return preferredFailure ? *preferredFailure : ModuleFailure(made.error());
      m_fallback = std::move(*made);
    }
    auto fallbackFailure = m_fallback->start(std::move(stream));
    if (!fallbackFailure) {
      m_current = m_fallback.get();
      return std::nullopt;
    }
    // Where a server of the preferred kind is missing, its reason says more.
    return preferredFailure ? preferredFailure : fallbackFailure;
  }
  void stop() override {
    if (m_current) m_current->stop();
  }
  std::int64_t playedSamples() const override { return m_current ? m_current->playedSamples() : 0; }
  std::optional<QString> failure() const override { return m_current ? m_current->failure() : std::nullopt; }

  static QString ModuleFailure(const QString& reason) {
    return QStringLiteral("音声出力の部品を読み込めませんでした（%1）。").arg(reason);
  }

 private:
  // The preferred output, made at the first call; none when the build has
  // none or its module does not load (then it is not asked again).
  ServerAudioOutput* preferredOutput() {
    if (!m_preferred && m_makePreferred) {
      auto made = m_makePreferred();
      m_makePreferred = nullptr;
      if (made) m_preferred = std::move(*made);
    }
    return m_preferred.get();
  }

  AudioOutputMaker<ServerAudioOutput> m_makePreferred;
  AudioOutputMaker<AudioOutput> m_makeFallback;
  std::unique_ptr<ServerAudioOutput> m_preferred;
  std::unique_ptr<AudioOutput> m_fallback;
  AudioOutput* m_current = nullptr;  // the one that started last, if it started well
  bool m_serverSettled = false;      // the preferred one has started well: it stays
};

// What the module's entry `entry` in `module` makes.
template <class Output>
Expected<std::unique_ptr<Output>, QString> MadeByModule(const char* module, const char* entry) {
  const Expected<QFunctionPointer, QString> make = SoundModuleEntry(module, entry);
  if (!make) return Unexpected(make.error());
  return std::unique_ptr<Output>(reinterpret_cast<Output* (*)()>(*make)());
}

}  // namespace

std::unique_ptr<AudioOutput> MakeFallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred,
                                                     AudioOutputMaker<AudioOutput> fallback) {
  return std::make_unique<FallbackAudioOutput>(std::move(preferred), std::move(fallback));
}

std::unique_ptr<AudioOutput> MakeSystemAudioOutput() {
  AudioOutputMaker<ServerAudioOutput> pulse;
#ifdef TONARIK_PULSE_OUTPUT
  pulse = [] { return MadeByModule<ServerAudioOutput>("tonarik_audio_pulse", "tonarikMakePulseAudioOutput"); };
#endif
  return MakeFallbackAudioOutput(
      std::move(pulse), [] { return MadeByModule<AudioOutput>("tonarik_audio_qt", "tonarikMakeQtAudioOutput"); });
}

}  // namespace tonarik
