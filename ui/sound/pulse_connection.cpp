// The connection to the PulseAudio server that the sound module's output
// and input each hold.
#include "pulse_connection.h"

namespace tonarik {

const QString PulseConnectionLost = QStringLiteral("音声サーバーとの接続が切れました。");
const QString PulseServerSilent = QStringLiteral("音声サーバーが応えません。");

bool PulseServerMissing(int error) {
  return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER || error == PA_ERR_NOENTITY;
}

QString PulseConnectReason(int error) {
  if (PulseServerMissing(error)) return QStringLiteral("音声サーバーが動いていません。");
  if (auto reason = PulseConnectionReason(error)) return *reason;
  switch (error) {
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
      return QStringLiteral("音声サーバーに接続を断られました。");
    default:
      return QStringLiteral("音声サーバーを使えませんでした（エラー %1）。").arg(error);
  }
}

std::optional<QString> PulseConnectionReason(int error) {
  switch (error) {
    case PA_ERR_TIMEOUT:
      return PulseServerSilent;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
      return PulseConnectionLost;
    default:
      return std::nullopt;
  }
}

PulseConnection::~PulseConnection() {
  if (!m_loop) return;
  {
    PulseLoopLock lock(m_loop);
    close();
  }
  pa_threaded_mainloop_stop(m_loop);
  pa_threaded_mainloop_free(m_loop);
}

bool PulseConnection::startLoop() {
  if (m_loop) return true;
  m_loop = pa_threaded_mainloop_new();
  if (m_loop) pa_threaded_mainloop_set_name(m_loop, m_threadName);
  if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
  }
  m_serverAnswered = m_loop != nullptr;
  return m_loop != nullptr;
}

std::optional<QString> PulseConnection::connect() {
  // Any failure but a missing server is the server's to report.
  m_serverAnswered = true;
  if (ready()) return std::nullopt;
  close();
  m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tonarik");
  if (!m_context) return PulseConnectReason(PA_ERR_INTERNAL);
  pa_context_set_state_callback(m_context, &PulseConnection::contextChanged, this);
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

void PulseConnection::close() {
  if (!m_context) return;
  pa_context_set_state_callback(m_context, nullptr, nullptr);
  pa_context_disconnect(m_context);
  pa_context_unref(m_context);
  m_context = nullptr;
}

std::optional<int> PulseConnection::awaitStream(pa_stream* stream) {
  pa_stream_state_t state = PA_STREAM_UNCONNECTED;
  const bool answered = waitForServer([&] {
    state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (state == PA_STREAM_READY) return std::nullopt;
  if (answered) return pa_context_errno(m_context);
  return PA_ERR_TIMEOUT;
}

void PulseConnection::wake(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->m_loop, 0);
}

template <typename Settled>
bool PulseConnection::waitForServer(Settled settled) {
  m_timedOut = false;
  pa_time_event* timer =
      pa_context_rttime_new(m_context, pa_rtclock_now() + PulseAnswerTimeoutUsec, &PulseConnection::timeUp, this);
  bool done = settled();
  while (!done && !m_timedOut) {
    pa_threaded_mainloop_wait(m_loop);
    done = settled();
  }
  if (timer) pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
  return done;
}

QString PulseConnection::connectFailed(int error) {
  close();
  m_serverAnswered = !PulseServerMissing(error);
  return PulseConnectReason(error);
}

void PulseConnection::contextChanged(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->m_loop, 0);
}

void PulseConnection::timeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto& connection = *static_cast<PulseConnection*>(self);
  connection.m_timedOut = true;
  pa_threaded_mainloop_signal(connection.m_loop, 0);
}

}  // namespace tonarik
