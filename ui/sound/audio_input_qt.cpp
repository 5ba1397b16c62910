// Qt Multimedia's input, in the sound module with the output: the program
// loads it only when the 歌って入力 dialog records, and records through it
// only where no PulseAudio server is there (audio_input_pulse.cpp).
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>

#include "audio_input.h"

namespace tonarik {
namespace {

// Asked for first; a device that cannot record it records in its own
// format, which is converted.
constexpr int WantedSampleRate = 44100;

float SampleAt(const char* data, QAudioFormat::SampleFormat format) {
  switch (format) {
    case QAudioFormat::UInt8:
      return (static_cast<unsigned char>(*data) - 128) / 128.0f;
    case QAudioFormat::Int16: {
      std::int16_t value = 0;
      std::memcpy(&value, data, sizeof value);
      return value / 32768.0f;
    }
    case QAudioFormat::Int32: {
      std::int32_t value = 0;
      std::memcpy(&value, data, sizeof value);
      return static_cast<float>(value / 2147483648.0);
    }
    case QAudioFormat::Float: {
      float value = 0;
      std::memcpy(&value, data, sizeof value);
      return value;
    }
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
      break;
  }
  return 0;
}

QString ReasonOf(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return QStringLiteral("録音の装置を開けませんでした。");
    case QAudio::IOError:
      return QStringLiteral("録音の装置から読めませんでした。");
    case QAudio::UnderrunError:
    case QAudio::FatalError:
    case QAudio::NoError:
      break;
  }
  return QStringLiteral("録音が止まりました。");
}

class QtAudioInput final : public AudioInput {
 public:
  ~QtAudioInput() override { stop(); }

  std::optional<QString> start() override {
    stop();
    return openDefaultInput();
  }

  void stop() override {
    if (m_source) m_source->stop();
    m_source.reset();
    m_device = nullptr;
    m_pending.clear();
  }

  std::vector<float> takeSamples() override {
    std::vector<float> samples;
    if (!m_device) return samples;
    m_pending += m_device->readAll();
    const int frameBytes = m_format.bytesPerFrame();
    const int sampleBytes = m_format.bytesPerSample();
    const int channels = m_format.channelCount();
    const qsizetype frames = frameBytes > 0 ? m_pending.size() / frameBytes : 0;
    samples.reserve(static_cast<std::size_t>(frames));
    const char* data = m_pending.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
      float sum = 0;
      for (int channel = 0; channel < channels; ++channel)
        sum += SampleAt(data + frame * frameBytes + channel * sampleBytes, m_format.sampleFormat());
      samples.push_back(sum / static_cast<float>(channels));
    }
    m_pending.remove(0, frames * frameBytes);
    return samples;
  }

  int sampleRate() const override { return m_source ? m_format.sampleRate() : 0; }

  std::optional<QString> failure() const override {
    if (!m_source || m_source->state() != QAudio::StoppedState) return std::nullopt;
    return ReasonOf(m_source->error());
  }

 private:
  std::optional<QString> openDefaultInput() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return QStringLiteral("録音の装置（マイク）がありません。");
    QAudioFormat format;
    format.setSampleRate(WantedSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    if (format.sampleFormat() == QAudioFormat::Unknown || format.channelCount() <= 0 || format.sampleRate() <= 0)
      return QStringLiteral("録音の装置が使える形式を知らせません。");
    m_format = format;
    m_source = std::make_unique<QAudioSource>(device, format);
    // Room for a second, so that a busy window loses nothing between takes.
    m_source->setBufferSize(format.bytesForDuration(1'000'000));
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
      const QString reason = ReasonOf(m_source->error());
      m_source.reset();
      m_device = nullptr;
      return reason;
    }
    return std::nullopt;
  }

  QAudioFormat m_format;
  std::unique_ptr<QAudioSource> m_source;
  QIODevice* m_device = nullptr;  // the source's
  QByteArray m_pending;           // a part of a frame left from the last take
};

}  // namespace

}  // namespace tonarik

// Found by name when the 歌って入力 dialog first records.
extern "C" Q_DECL_EXPORT tonarik::AudioInput* tonarikMakeQtAudioInput() { return new tonarik::QtAudioInput(); }
