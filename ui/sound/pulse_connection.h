#pragma once
// A connection to the PulseAudio server for the sound module's output and
// input: the main loop's thread, the context, the waits on a server that
// may not answer, and the reasons in Japanese for what went wrong with it.
// Everything but the main loop itself is touched under its lock only: the
// callbacks run on its thread with the lock held, the window's calls take
// it (PulseLoopLock).

#include <pulse/pulseaudio.h>

#include <QString>
#include <optional>

namespace tonarik {

// How long a start waits for a server that does not answer (it accepted the
// connection, or holds one kept from before, but is stopped or stuck): the
// window waits on the start, and must not freeze.
inline constexpr pa_usec_t PulseAnswerTimeoutUsec = 3'000'000;

extern const QString PulseConnectionLost;  // 音声サーバーとの接続が切れました。
extern const QString PulseServerSilent;    // 音声サーバーが応えません。

// Whether a connection failed because no server is there at all (nothing
// listens, no such socket), as on a system without PulseAudio.
bool PulseServerMissing(int error);

// Why the server could not be reached, from libpulse's error code.
QString PulseConnectReason(int error);

// The reason for the errors of a stream that are the connection's (it was
// cut, the server went silent), or nothing for the stream's own.
std::optional<QString> PulseConnectionReason(int error);

class PulseConnection {
 public:
  // `threadName` names the main loop's thread, started at the first start.
  explicit PulseConnection(const char* threadName) : m_threadName(threadName) {}
  // Under no lock; whatever used the context has let it go.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Starts the main loop's thread unless it runs; false when it cannot (no
  // server can be reached at all then).
  bool startLoop();
  pa_threaded_mainloop* loop() const { return m_loop; }
  pa_context* context() const { return m_context; }

  // Under the lock: a connected context, the one kept or a new one; else
  // why there is none (and serverAnswered() says whether one was there).
  std::optional<QString> connect();
  // Under the lock: lets the context go, so the next connect() starts afresh.
  void close();
  bool ready() const { return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY; }
  // Under the lock: whether the context was cut (by the server or an error).
  bool lost() const { return m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); }

  // Whether a server was there at the last connect(): false only when none
  // is or none can be reached at all.
  bool serverAnswered() const { return m_serverAnswered; }
  void setServerAnswered(bool answered) { m_serverAnswered = answered; }

  // Under the lock: waits until `stream`, just connected, is ready or has
  // failed; nothing when ready, else libpulse's error code, PA_ERR_TIMEOUT
  // for a server that stopped answering (the caller lets the stream go, then
  // close(): such a server is taken as gone, and the next start connects
  // afresh rather than wait on this connection again).
  std::optional<int> awaitStream(pa_stream* stream);

  // Wakes a wait of the connection; a stream's state callback, given the
  // connection.
  static void wake(pa_stream*, void* self);

 private:
  // Waits on the main loop until `settled` says so or the server has been
  // silent for PulseAnswerTimeoutUsec; false when the time ran out.
  template <typename Settled>
  bool waitForServer(Settled settled);
  QString connectFailed(int error);
  static void contextChanged(pa_context*, void* self);
  static void timeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

  const char* m_threadName;
  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  bool m_timedOut = false;
  bool m_serverAnswered = false;
};

class PulseLoopLock {
 public:
  explicit PulseLoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
  ~PulseLoopLock() { pa_threaded_mainloop_unlock(m_loop); }
  PulseLoopLock(const PulseLoopLock&) = delete;
  PulseLoopLock& operator=(const PulseLoopLock&) = delete;

 private:
  pa_threaded_mainloop* m_loop;
};

}  // namespace tonarik
