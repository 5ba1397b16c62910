// Loading the sound output's module at the first 再生: the PulseAudio one
// where the build has it and a server answers, else Qt Multimedia's.
#include "server_sound_output.h"
#include "sound_module.h"

namespace tonarik {
namespace {

class FallbackAudioOutput final : public AudioOutput {
 public:
  FallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred, AudioOutputMaker<AudioOutput> fallback)
      : m_choice(std::move(preferred), std::move(fallback),
                 QStringLiteral("音声出力の部品を読み込めませんでした（%1）。")) {}

  std::optional<QString> start(ToneStream stream) override {
    // A copy for each output asked, kept for the fallback until a server
    // has answered.
    return m_choice.start([&stream](AudioOutput& output) { return output.start(stream); });
  }
  void stop() override {
    if (AudioOutput* output = m_choice.current()) output->stop();
  }
  std::int64_t playedSamples() const override {
    const AudioOutput* output = m_choice.current();
    return output ? output->playedSamples() : 0;
  }
  std::optional<QString> failure() const override {
    const AudioOutput* output = m_choice.current();
    return output ? output->failure() : std::nullopt;
  }

 private:
  SoundServerChoice<AudioOutput> m_choice;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeFallbackAudioOutput(AudioOutputMaker<ServerAudioOutput> preferred,
                                                     AudioOutputMaker<AudioOutput> fallback) {
  return std::make_unique<FallbackAudioOutput>(std::move(preferred), std::move(fallback));
}

std::unique_ptr<AudioOutput> MakeSystemAudioOutput() {
  AudioOutputMaker<ServerAudioOutput> pulse;
#ifdef TONARIK_PULSE_SOUND
  pulse = [] { return MadeByModule<ServerAudioOutput>("tonarik_audio_pulse", "tonarikMakePulseAudioOutput"); };
#endif
  return MakeFallbackAudioOutput(
      std::move(pulse), [] { return MadeByModule<AudioOutput>("tonarik_audio_qt", "tonarikMakeQtAudioOutput"); });
}

}  // namespace tonarik
