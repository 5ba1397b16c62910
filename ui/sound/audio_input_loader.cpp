// Loading the sound module's input when the 歌って入力 dialog first records.
#include "audio_input.h"
#include "sound_module.h"

namespace tonarik {
namespace {

using MakeInput = AudioInput* (*)();

// Stands for the system's input until the first start(), which loads the
// module with Qt Multimedia and hands everything on to what it makes.
class LoadedAudioInput final : public AudioInput {
 public:
  std::optional<QString> start() override {
    if (!m_input) {
      const Expected<QFunctionPointer, QString> entry = SoundModuleEntry("tonarik_audio_qt", "tonarikMakeQtAudioInput");
      if (!entry) return QStringLiteral("音声入力の部品を読み込めませんでした（%1）。").arg(entry.error());
      m_input.reset(reinterpret_cast<MakeInput>(*entry)());
    }
    return m_input->start();
  }
  void stop() override {
    if (m_input) m_input->stop();
  }
  std::vector<float> takeSamples() override { return m_input ? m_input->takeSamples() : std::vector<float>{}; }
  int sampleRate() const override { return m_input ? m_input->sampleRate() : 0; }
  std::optional<QString> failure() const override { return m_input ? m_input->failure() : std::nullopt; }

 private:
  std::unique_ptr<AudioInput> m_input;
};

}  // namespace

std::unique_ptr<AudioInput> MakeSystemAudioInput() { return std::make_unique<LoadedAudioInput>(); }

}  // namespace tonarik
