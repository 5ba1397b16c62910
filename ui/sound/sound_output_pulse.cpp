// The output on the PulseAudio client library, built as a module of its
// own (tonarik_audio_pulse) that the program loads at the first 再生, so
// that nothing of it loads before.
//
// Why libpulse's asynchronous API rather than Qt Multimedia's QAudioSink
// (scripts/bench-sound measures both in one run):
// - The connection to the server is kept after the first 再生, and a later
//   one only opens a stream on it: its first sound comes in a few
//   milliseconds, where each QAudioSink start costs about 20.
// - A connection that failed (the server restarted or went away) is set up
//   afresh at the next start; Qt 6.4's own layer never reconnects.
// - The samples are rendered on the main loop's thread, in the stream's
//   write callback, so a window busy with a huge text cannot starve the
//   sound as a sink pulling on the window's thread is starved.
// The stream is opened anew at each start rather than kept corked between
// plays: a new stream starts its clock at zero and holds nothing of the
// last melody, and opening it on a connected context is one round trip.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "pulse_connection.h"
#include "server_sound_output.h"

namespace tonarik {
namespace {

constexpr pa_sample_spec SoundFormat{PA_SAMPLE_S16LE, DefaultSampleRate, 1};
// What the server holds ahead of what is heard: enough to ride over a busy
// machine's late turns, little enough that 停止 is heard at once. The
// highlight follows the device clock, whatever this is.
constexpr pa_usec_t TargetLatencyUsec = 50'000;
// While a stream plays, its clock runs on between the server's timing
// answers (libpulse interpolates), so a server stopped in the middle of a
// play would leave the highlight running with no sound. The output asks for
// the timing itself this often (libpulse's own updates grow to 1.5 s apart),
// and takes a server that has not answered for the limit as stopped.
constexpr pa_usec_t TimingAskUsec = 100'000;
constexpr pa_usec_t ServerSilenceLimitUsec = 2'000'000;

const QString OutputStopped = QStringLiteral("音声の出力が止まりました。");

// Why the server could not open the stream.
QString StreamReason(int error) {
  if (auto reason = PulseConnectionReason(error)) return *reason;
  switch (error) {
    case PA_ERR_NOENTITY:
      return QStringLiteral("音声の出力先がありません。");
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID:
      return QStringLiteral("出力先が 44,100 Hz 16 ビットのモノラルの音を出せません。");
    default:
      return QStringLiteral("音声の出力を開けませんでした。");
  }
}

// Touched under the connection's lock only (pulse_connection.h).
class PulseAudioOutput final : public ServerAudioOutput {
 public:
  PulseAudioOutput() = default;
  PulseAudioOutput(const PulseAudioOutput&) = delete;
  PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

  ~PulseAudioOutput() override {
    if (!m_connection.loop()) return;
    PulseLoopLock lock(m_connection.loop());
    closeStream();
    m_tone.reset();
  }

  std::optional<QString> start(ToneStream stream) override {
    // The main loop's thread, started at the first 再生 and kept. Without
    // it no server can be reached at all: let another output try.
    if (!m_connection.startLoop()) return QStringLiteral("音声の出力を用意できませんでした。");
    PulseLoopLock lock(m_connection.loop());
    closeStream();
    m_tone.emplace(std::move(stream));
    // A connection kept from the last play may have died with its server
    // without a word yet: a stream that fails so gets a fresh connection.
    for (int attempt = 0;; ++attempt) {
      if (auto failure = m_connection.connect()) {
        m_tone.reset();
        return failure;
      }
      const std::optional<int> error = openStream();
      if (!error) {
        m_lastAnswer = pa_rtclock_now();
        m_timingAsked = false;
        return std::nullopt;
      }
      closeStream();
      if (*error == PA_ERR_TIMEOUT) m_connection.close();
      // No context left: the server stopped answering, and was let go.
      if (attempt == 0 && m_connection.context() && !m_connection.ready()) continue;
      m_tone.reset();
      return StreamReason(*error);
    }
  }

  void stop() override {
    if (!m_connection.loop()) return;
    PulseLoopLock lock(m_connection.loop());
    closeStream();
    m_tone.reset();
  }

  std::int64_t playedSamples() const override {
    if (!m_connection.loop()) return 0;
    PulseLoopLock lock(m_connection.loop());
    pa_usec_t heard = 0;
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY) return 0;
    askForTiming();
    // The server's clock stops with the server: no more than it last told.
    if (serverSilent()) return m_heardAtAnswer;
    if (pa_stream_get_time(m_stream, &heard) < 0) return 0;
    return static_cast<std::int64_t>(heard) * DefaultSampleRate / 1'000'000;
  }

  // Read from the state when asked rather than at the callback: a server
  // that shuts down may end the stream a moment before the connection, and
  // by the window's next look the connection tells the reason too.
  std::optional<QString> failure() const override {
    if (!m_connection.loop()) return std::nullopt;
    PulseLoopLock lock(m_connection.loop());
    if (!m_stream) return std::nullopt;
    if (m_connection.lost()) return PulseConnectionLost;
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return OutputStopped;
    if (serverSilent()) return PulseServerSilent;
    return std::nullopt;
  }

  bool serverAnswered() const override { return m_connection.serverAnswered(); }

 private:
  // Asks the server for the stream's timing unless an answer is awaited or
  // came a moment ago; under the loop's lock.
  void askForTiming() const {
    if (m_timingAsked || pa_rtclock_now() - m_lastAnswer < TimingAskUsec) return;
    if (pa_operation* asked = pa_stream_update_timing_info(m_stream, &PulseAudioOutput::timingAnswered,
                                                           const_cast<PulseAudioOutput*>(this))) {
      pa_operation_unref(asked);
      m_timingAsked = true;
    }
  }

  bool serverSilent() const { return m_timingAsked && pa_rtclock_now() - m_lastAnswer > ServerSilenceLimitUsec; }

  static void timingAnswered(pa_stream* stream, int, void* self) {
    auto& output = *static_cast<PulseAudioOutput*>(self);
    if (stream != output.m_stream) return;
    output.m_timingAsked = false;
    output.m_lastAnswer = pa_rtclock_now();
    pa_usec_t heard = 0;
    if (pa_stream_get_time(stream, &heard) >= 0)
      output.m_heardAtAnswer = static_cast<std::int64_t>(heard) * DefaultSampleRate / 1'000'000;
  }

  // Opens the stream that sounds m_tone and waits until the server has it;
  // nothing on success, else libpulse's error code.
  std::optional<int> openStream() {
    pa_context* context = m_connection.context();
    m_stream = pa_stream_new(context, "再生", &SoundFormat, nullptr);
    if (!m_stream) return pa_context_errno(context);
    pa_stream_set_state_callback(m_stream, &PulseConnection::wake, &m_connection);
    pa_stream_set_write_callback(m_stream, &PulseAudioOutput::writeRequested, this);
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(TargetLatencyUsec, &SoundFormat));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0)
      return pa_context_errno(context);
    return m_connection.awaitStream(m_stream);
  }

  // Ends the stream; the melody stays.
  void closeStream() {
    if (m_stream) {
      pa_stream_set_state_callback(m_stream, nullptr, nullptr);
      pa_stream_set_write_callback(m_stream, nullptr, nullptr);
      if (pa_stream_get_state(m_stream) == PA_STREAM_READY) pa_stream_disconnect(m_stream);
      pa_stream_unref(m_stream);
      m_stream = nullptr;
    }
  }

  // After the melody the stream gets silence: the clock goes on until the
  // window has seen every sample heard, and stops it then.
  static void writeRequested(pa_stream* stream, std::size_t bytes, void* self) {
    auto& output = *static_cast<PulseAudioOutput*>(self);
    const std::size_t samples = bytes / sizeof(std::int16_t);
    if (samples == 0) return;
    if (output.m_block.size() < samples) output.m_block.resize(samples);
    const std::span block(output.m_block.data(), samples);
    const std::size_t rendered = output.m_tone ? output.m_tone->fill(block) : 0;
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(rendered), block.end(), std::int16_t{0});
    pa_stream_write(stream, block.data(), samples * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE);
  }

  PulseConnection m_connection{"tonarik-sound"};
  pa_stream* m_stream = nullptr;
  std::optional<ToneStream> m_tone;  // what m_stream sounds
  std::vector<std::int16_t> m_block;
  // The server's last timing answer for m_stream, and what it said was heard.
  mutable pa_usec_t m_lastAnswer = 0;
  mutable std::int64_t m_heardAtAnswer = 0;
  mutable bool m_timingAsked = false;
};

}  // namespace

}  // namespace tonarik

// The module's one entry, found by name when the window first plays.
extern "C" Q_DECL_EXPORT tonarik::ServerAudioOutput* tonarikMakePulseAudioOutput() {
  return new tonarik::PulseAudioOutput();
}
