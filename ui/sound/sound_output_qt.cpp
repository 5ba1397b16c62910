// Qt Multimedia's output, built as a module of its own that the program
// loads at the first 再生: linked into the program, Qt Multimedia and the
// sound server's client libraries would load, and take memory, at every
// start.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "sound_output.h"

namespace tonarik {
namespace {

constexpr qint64 BytesPerSample = sizeof(std::int16_t);

// The sink pulls from this on its own schedule. After the melody it gives
// silence rather than an end: a sink that runs dry goes idle with what it
// still holds unheard, and stopping it then would cut the last note; the
// silence keeps the clock running until every sample of the melody is heard.
class ToneSource final : public QIODevice {
 public:
  explicit ToneSource(ToneStream stream) : m_stream(std::move(stream)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return std::numeric_limits<int>::max() + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const auto samples = static_cast<std::size_t>(std::max<qint64>(maxSize, 0) / BytesPerSample);
    // Rendered apart and copied: the sink's buffer need not be aligned for
    // 16-bit samples.
    if (m_block.size() < samples) m_block.resize(samples);
    const std::size_t rendered = m_stream.fill(std::span(m_block.data(), samples));
    std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(rendered),
              m_block.begin() + static_cast<std::ptrdiff_t>(samples), std::int16_t{0});
    std::memcpy(data, m_block.data(), samples * BytesPerSample);
    return static_cast<qint64>(samples) * BytesPerSample;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  ToneStream m_stream;
  std::vector<std::int16_t> m_block;
};

QString ReasonOf(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return QStringLiteral("音声の出力を開けませんでした。");
    case QAudio::IOError:
      return QStringLiteral("音声の出力に書き込めませんでした。");
    case QAudio::UnderrunError:
    case QAudio::FatalError:
    case QAudio::NoError:
      break;
  }
  return QStringLiteral("音声の出力が止まりました。");
}

class QtAudioOutput final : public AudioOutput {
 public:
  ~QtAudioOutput() override { stop(); }

  std::optional<QString> start(ToneStream stream) override {
    stop();
    if (!m_sink) {
      // The first start sets up the sound system: not before, so that a
      // program that never plays starts as fast and as small as ever.
      const QAudioDevice device = QMediaDevices::defaultAudioOutput();
      if (device.isNull()) return QStringLiteral("音声の出力先がありません。");
      QAudioFormat format;
      format.setSampleRate(DefaultSampleRate);
      format.setChannelCount(1);
      format.setSampleFormat(QAudioFormat::Int16);
      if (!device.isFormatSupported(format))
        return QStringLiteral("出力先が 44,100 Hz 16 ビットのモノラルの音を出せません。");
      m_sink = std::make_unique<QAudioSink>(device, format);
    }
    m_source = std::make_unique<ToneSource>(std::move(stream));
    m_sink->start(m_source.get());
    // A sink that cannot open fails without a word; only its state tells.
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
      const QString reason = ReasonOf(m_sink->error());
      m_sink.reset();  // the device may come back: ask for it afresh next time
      m_source.reset();
      return reason;
    }
    return std::nullopt;
  }

  void stop() override {
    if (m_sink) {
      // A sink that failed on its own (the server went away) is not used
      // again: the next start asks for the device afresh.
      const bool failed = m_source && m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError;
      m_sink->stop();
      if (failed) m_sink.reset();
    }
    m_source.reset();
  }

  std::int64_t playedSamples() const override {
    if (!m_sink || !m_source) return 0;
    return m_sink->processedUSecs() * DefaultSampleRate / 1'000'000;
  }

  std::optional<QString> failure() const override {
    if (!m_sink || !m_source || m_sink->state() != QAudio::StoppedState) return std::nullopt;
    return ReasonOf(m_sink->error());
  }

 private:
  std::unique_ptr<QAudioSink> m_sink;
  std::unique_ptr<ToneSource> m_source;
};

}  // namespace

}  // namespace tonarik

// The module's one entry, found by name when the window first plays.
extern "C" Q_DECL_EXPORT tonarik::AudioOutput* tonarikMakeQtAudioOutput() { return new tonarik::QtAudioOutput(); }
