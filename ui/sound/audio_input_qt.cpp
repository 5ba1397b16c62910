// Qt Multimedia's input, in the sound module with the output: the program
// loads it only when the 歌って入力 dialog records.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <cstring>

#include "audio_input.h"

namespace tonarik {
namespace {

// Asked for first; a device that cannot record it records in its own
// format, which is converted.
constexpr int WantedSampleRate = 44100;
// After its sound server restarted, Qt 6.4's layer finds no device until it
// has connected again, which it tries 3 s after it lost the server: a start
// that finds none where one recorded before waits that long for the list of
// inputs to change, and tries once more.
constexpr int ReconnectWaitMilliseconds = 3500;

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
    auto failure = startOnce();
    if (failure && m_recordedBefore) {
      waitForTheInputsToChange();
      failure = startOnce();
    }
    m_recordedBefore = m_recordedBefore || !failure;
    return failure;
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
  // The events go on meanwhile, so the window paints.
  static void waitForTheInputsToChange() {
    QMediaDevices devices;
    QEventLoop wait;
    QObject::connect(&devices, &QMediaDevices::audioInputsChanged, &wait, &QEventLoop::quit);
    QTimer::singleShot(ReconnectWaitMilliseconds, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }

  std::optional<QString> startOnce() {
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
  bool m_recordedBefore = false;  // a start went well in this run
};

}  // namespace

}  // namespace tonarik

// Found by name when the 歌って入力 dialog first records.
extern "C" Q_DECL_EXPORT tonarik::AudioInput* tonarikMakeQtAudioInput() { return new tonarik::QtAudioInput(); }
