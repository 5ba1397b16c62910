// The input on the PulseAudio client library, in the module
// tonarik_audio_pulse with the output, loaded when the 歌って入力 dialog
// first records.
//
// Each start connects to the server afresh and opens a record stream from
// the default source: a server that restarted since the last recording is
// simply found again, where Qt 6.4's layer finds no device until it has
// noticed the restart itself. The server mixes the source down to one
// channel of floats at the rate asked for, so nothing is converted here.
#include <pulse/pulseaudio.h>

#include <cstring>
#include <optional>
#include <vector>

#include "analysis_rate.h"
#include "pulse_connection.h"
#include "server_audio_input.h"

namespace tonarik {
namespace {

// At the highest rate the analysis takes as it comes.
constexpr pa_sample_spec RecordFormat{PA_SAMPLE_FLOAT32NE, HighestAnalysisRate, 1};
// How often the server hands over what it recorded: often enough for a
// lively meter, and a recording stream of a running source delivers at
// least this often, so a longer silence means a stopped server.
constexpr pa_usec_t FragmentUsec = 50'000;
constexpr pa_usec_t ServerSilenceLimitUsec = PulseAnswerTimeoutUsec;

const QString InputStopped = QStringLiteral("録音の装置から読めなくなりました。");

// Why the server could not open the recording.
QString RecordReason(int error) {
  if (auto reason = PulseConnectionReason(error)) return *reason;
  switch (error) {
    case PA_ERR_NOENTITY:
      return QStringLiteral("録音の装置（マイク）がありません。");
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID:
      return QStringLiteral("録音の装置がこの形式の録音に対応していません。");
    case PA_ERR_ACCESS:
      return QStringLiteral("録音の装置を使うことを許されませんでした。");
    default:
      return QStringLiteral("録音の装置を開けませんでした。");
  }
}

// Touched under the connection's lock only (pulse_connection.h).
class PulseAudioInput final : public ServerAudioInput {
 public:
  PulseAudioInput() = default;
  PulseAudioInput(const PulseAudioInput&) = delete;
  PulseAudioInput& operator=(const PulseAudioInput&) = delete;

  ~PulseAudioInput() override { stop(); }

  std::optional<QString> start() override {
    if (!m_connection.startLoop()) return QStringLiteral("音声の入力を用意できませんでした。");
    PulseLoopLock lock(m_connection.loop());
    closeStream();
    m_connection.close();
    if (auto failure = m_connection.connect()) return failure;
    if (const std::optional<int> error = openStream()) {
      closeStream();
      m_connection.close();
      return RecordReason(*error);
    }
    m_lastData = pa_rtclock_now();
    return std::nullopt;
  }

  // The connection goes with the stream: the next start makes its own.
  void stop() override {
    if (!m_connection.loop()) return;
    PulseLoopLock lock(m_connection.loop());
    closeStream();
    m_connection.close();
    m_samples.clear();
  }

  std::vector<float> takeSamples() override {
    std::vector<float> samples;
    if (!m_connection.loop()) return samples;
    PulseLoopLock lock(m_connection.loop());
    samples.swap(m_samples);
    return samples;
  }

  int sampleRate() const override {
    if (!m_connection.loop()) return 0;
    PulseLoopLock lock(m_connection.loop());
    return m_stream ? static_cast<int>(RecordFormat.rate) : 0;
  }

  // As the output's: read from the state when asked, so that a server that
  // shuts down is told as the cut connection it is.
  std::optional<QString> failure() const override {
    if (!m_connection.loop()) return std::nullopt;
    PulseLoopLock lock(m_connection.loop());
    if (!m_stream) return std::nullopt;
    if (!m_connection.context() || m_connection.lost()) return PulseConnectionLost;
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return InputStopped;
    if (pa_rtclock_now() - m_lastData > ServerSilenceLimitUsec) return PulseServerSilent;
    return std::nullopt;
  }

  bool serverAnswered() const override { return m_connection.serverAnswered(); }

 private:
  // Opens the recording from the default source and waits until the server
  // has it; nothing on success, else libpulse's error code.
  std::optional<int> openStream() {
    pa_context* context = m_connection.context();
    m_stream = pa_stream_new(context, "歌って入力", &RecordFormat, nullptr);
    if (!m_stream) return pa_context_errno(context);
    pa_stream_set_state_callback(m_stream, &PulseConnection::wake, &m_connection);
    pa_stream_set_read_callback(m_stream, &PulseAudioInput::dataArrived, this);
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(-1);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(FragmentUsec, &RecordFormat));
    if (pa_stream_connect_record(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY) < 0)
      return pa_context_errno(context);
    return m_connection.awaitStream(m_stream);
  }

  void closeStream() {
    if (!m_stream) return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY) pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
  }

  // Keeps what the server recorded until the window takes it; a hole (the
  // server dropped what it could not hand over) comes as silence, so the
  // recording keeps its time.
  static void dataArrived(pa_stream* stream, std::size_t, void* self) {
    auto& input = *static_cast<PulseAudioInput*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const std::size_t count = bytes / sizeof(float);
      const std::size_t at = input.m_samples.size();
      input.m_samples.resize(at + count, 0.0f);
      if (data) std::memcpy(input.m_samples.data() + at, data, count * sizeof(float));
      pa_stream_drop(stream);
    }
    input.m_lastData = pa_rtclock_now();
  }

  PulseConnection m_connection{"tonarik-input"};
  pa_stream* m_stream = nullptr;
  std::vector<float> m_samples;  // recorded and not yet taken
  pa_usec_t m_lastData = 0;      // when the server last handed samples over
};

}  // namespace

}  // namespace tonarik

// Found by name when the 歌って入力 dialog first records.
extern "C" Q_DECL_EXPORT tonarik::ServerAudioInput* tonarikMakePulseAudioInput() {
  return new tonarik::PulseAudioInput();
}
