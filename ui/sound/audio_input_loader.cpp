// Loading the sound input's module when the 歌って入力 dialog first
// records: the PulseAudio one where the build has it and a server answers,
// else Qt Multimedia's.
#include "server_audio_input.h"
#include "sound_module.h"

namespace tonarik {
namespace {

class FallbackAudioInput final : public AudioInput {
 public:
  FallbackAudioInput(DeviceMaker<ServerAudioInput> preferred, DeviceMaker<AudioInput> fallback)
      : m_choice(std::move(preferred), std::move(fallback),
                 QStringLiteral("音声入力の部品を読み込めませんでした（%1）。")) {}

  std::optional<QString> start() override {
    return m_choice.start([](AudioInput& input) { return input.start(); });
  }
  void stop() override {
    if (AudioInput* input = m_choice.current()) input->stop();
  }
  std::vector<float> takeSamples() override {
    AudioInput* input = m_choice.current();
    return input ? input->takeSamples() : std::vector<float>{};
  }
  int sampleRate() const override {
    const AudioInput* input = m_choice.current();
    return input ? input->sampleRate() : 0;
  }
  std::optional<QString> failure() const override {
    const AudioInput* input = m_choice.current();
    return input ? input->failure() : std::nullopt;
  }

 private:
  SoundServerChoice<AudioInput> m_choice;
};

}  // namespace

std::unique_ptr<AudioInput> MakeFallbackAudioInput(DeviceMaker<ServerAudioInput> preferred,
                                                   DeviceMaker<AudioInput> fallback) {
  return std::make_unique<FallbackAudioInput>(std::move(preferred), std::move(fallback));
}

std::unique_ptr<AudioInput> MakeSystemAudioInput() {
  DeviceMaker<ServerAudioInput> pulse;
#ifdef TONARIK_PULSE_SOUND
  pulse = [] { return MadeByModule<ServerAudioInput>("tonarik_audio_pulse", "tonarikMakePulseAudioInput"); };
#endif
  return MakeFallbackAudioInput(std::move(pulse),
                                [] { return MadeByModule<AudioInput>("tonarik_audio_qt", "tonarikMakeQtAudioInput"); });
}

}  // namespace tonarik
