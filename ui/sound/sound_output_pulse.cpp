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

#include "server_sound_output.h"

namespace tonarik {
namespace {

constexpr pa_sample_spec SoundFormat{PA_SAMPLE_S16LE, DefaultSampleRate, 1};
// What the server holds ahead of what is heard: enough to ride over a busy
// machine's late turns, little enough that 停止 is heard at once. The
// highlight follows the device clock, whatever this is.
constexpr pa_usec_t TargetLatencyUsec = 50'000;
// How long a start waits for a server that does not answer (it accepted the
// connection, or holds one kept from the last play, but is stopped or
// stuck): the window waits on the start, and must not freeze.
constexpr pa_usec_t AnswerTimeoutUsec = 3'000'000;
// While a stream plays, its clock runs on between the server's timing
// answers (libpulse interpolates), so a server stopped in the middle of a
// play would leave the highlight running with no sound. The output asks for
// the timing itself this often (libpulse's own updates grow to 1.5 s apart),
// and takes a server that has not answered for the limit as stopped.
constexpr pa_usec_t TimingAskUsec = 100'000;
constexpr pa_usec_t ServerSilenceLimitUsec = 2'000'000;

const QString ConnectionLost = QStringLiteral("音声サーバーとの接続が切れました。");
const QString OutputStopped = QStringLiteral("音声の出力が止まりました。");
const QString ServerSilent = QStringLiteral("音声サーバーが応えません。");

// Whether a connection failed because no server is there at all (nothing
// listens, no such socket), as on a system without PulseAudio.
bool ServerMissing(int error) {
  return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER || error == PA_ERR_NOENTITY;
}

// Why the server could not be reached, from libpulse's error code.
QString ConnectReason(int error) {
  if (ServerMissing(error)) return QStringLiteral("音声サーバーが動いていません。");
  switch (error) {
    case PA_ERR_TIMEOUT:
      return ServerSilent;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
      return QStringLiteral("音声サーバーに接続を断られました。");
    case PA_ERR_CONNECTIONTERMINATED:
      return ConnectionLost;
    default:
      return QStringLiteral("音声サーバーを使えませんでした（エラー %1）。").arg(error);
  }
}

// Why the server could not open the stream.
QString StreamReason(int error) {
  switch (error) {
    case PA_ERR_NOENTITY:
      return QStringLiteral("音声の出力先がありません。");
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID:
      return QStringLiteral("出力先が 44,100 Hz 16 ビットのモノラルの音を出せません。");
    case PA_ERR_CONNECTIONTERMINATED:
      return ConnectionLost;
    case PA_ERR_TIMEOUT:
      return ServerSilent;
    default:
      return QStringLiteral("音声の出力を開けませんでした。");
  }
}

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
  ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* m_loop;
};

// Everything but the main loop itself is touched under its lock only: the
// callbacks run on its thread with the lock held, the window's calls take it.
class PulseAudioOutput final : public ServerAudioOutput {
 public:
  PulseAudioOutput() = default;
  PulseAudioOutput(const PulseAudioOutput&) = delete;
  PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

  ~PulseAudioOutput() override {
    if (!m_loop) return;
    {
      LoopLock lock(m_loop);
      closeStream();
      m_tone.reset();
      closeContext();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
  }

  std::optional<QString> start(ToneStream stream) override {
    // Any failure but a missing server is the server's to report.
    m_serverAnswered = true;
    if (!m_loop) {
      // The main loop's thread, started at the first 再生 and kept.
      // Without it no server can be reached at all: let another output try.
      m_loop = pa_threaded_mainloop_new();
      if (m_loop) pa_threaded_mainloop_set_name(m_loop, "tonarik-sound");
      if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
      }
      if (!m_loop) {
        m_serverAnswered = false;
        return QStringLiteral("音声の出力を用意できませんでした。");
      }
    }
    LoopLock lock(m_loop);
    closeStream();
    m_tone.emplace(std::move(stream));
    // A connection kept from the last play may have died with its server
    // without a word yet: a stream that fails so gets a fresh connection.
    for (int attempt = 0;; ++attempt) {
      if (auto failure = connect()) {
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
      // No context left: the server stopped answering, and was let go.
      if (attempt == 0 && m_context && pa_context_get_state(m_context) != PA_CONTEXT_READY) continue;
      m_tone.reset();
      return StreamReason(*error);
    }
  }

  void stop() override {
    if (!m_loop) return;
    LoopLock lock(m_loop);
    closeStream();
    m_tone.reset();
  }

  std::int64_t playedSamples() const override {
    if (!m_loop) return 0;
    LoopLock lock(m_loop);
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
    if (!m_loop) return std::nullopt;
    LoopLock lock(m_loop);
    if (!m_stream) return std::nullopt;
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) return ConnectionLost;
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return OutputStopped;
    if (serverSilent()) return ServerSilent;
    return std::nullopt;
  }

  bool serverAnswered() const override { return m_serverAnswered; }

 private:
  // A connected context, the one kept or a new one; else why there is none.
  std::optional<QString> connect() {
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) return std::nullopt;
    closeContext();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new(api, "Tonarik");
    if (!m_context) return ConnectReason(PA_ERR_INTERNAL);
    pa_context_set_state_callback(m_context, &PulseAudioOutput::contextChanged, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
      return connectFailed(pa_context_errno(m_context));
    pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
    const bool answered = waitForServer([&] {
      state = pa_context_get_state(m_context);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (state == PA_CONTEXT_READY) return std::nullopt;
    return connectFailed(answered ? pa_context_errno(m_context) : PA_ERR_TIMEOUT);
  }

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

  // Waits on the main loop until `settled` says so or the server has been
  // silent for AnswerTimeoutUsec; false when the time ran out.
  template <typename Settled>
  bool waitForServer(Settled settled) {
    m_timedOut = false;
    pa_time_event* timer =
        pa_context_rttime_new(m_context, pa_rtclock_now() + AnswerTimeoutUsec, &PulseAudioOutput::timeUp, this);
    bool done = settled();
    while (!done && !m_timedOut) {
      pa_threaded_mainloop_wait(m_loop);
      done = settled();
    }
    if (timer) pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    return done;
  }

  QString connectFailed(int error) {
    closeContext();
    m_serverAnswered = !ServerMissing(error);
    return ConnectReason(error);
  }

  // Opens the stream that sounds m_tone and waits until the server has it;
  // nothing on success, else libpulse's error code.
  std::optional<int> openStream() {
    m_stream = pa_stream_new(m_context, "再生", &SoundFormat, nullptr);
    if (!m_stream) return pa_context_errno(m_context);
    pa_stream_set_state_callback(m_stream, &PulseAudioOutput::streamChanged, this);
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
      return pa_context_errno(m_context);
    pa_stream_state_t state = PA_STREAM_UNCONNECTED;
    const bool answered = waitForServer([&] {
      state = pa_stream_get_state(m_stream);
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (state == PA_STREAM_READY) return std::nullopt;
    if (answered) return pa_context_errno(m_context);
    // A server that stopped answering is taken as gone: the next start
    // connects afresh rather than wait on this connection again.
    closeStream();
    closeContext();
    return PA_ERR_TIMEOUT;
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

  void closeContext() {
    if (!m_context) return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
  }

  // A start waits for the states these wake it for.
  static void contextChanged(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->m_loop, 0);
  }
  static void streamChanged(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->m_loop, 0);
  }

  static void timeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& output = *static_cast<PulseAudioOutput*>(self);
    output.m_timedOut = true;
    pa_threaded_mainloop_signal(output.m_loop, 0);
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

  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  std::optional<ToneStream> m_tone;  // what m_stream sounds
  std::vector<std::int16_t> m_block;
  bool m_timedOut = false;
  bool m_serverAnswered = false;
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
