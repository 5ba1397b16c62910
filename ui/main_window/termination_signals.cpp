// SIGTERM, SIGHUP and SIGINT through a self-pipe into the event loop, and
// the unsaved code kept at an exit that runs no window's destructor.
#include "termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "unsaved_code.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace tonarik {
namespace {

// The shell's exit status for a program ended by a signal.
constexpr int SignalExitBase = 128;

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The toolkit's lost display connection ends by exit() (X11) or by a fatal
// message (Wayland); the windows are still there, only their destructors
// never run.
void KeepEveryWindowsCodeAtExit() {
  if (OnGuiThread()) UnsavedCode::keepEveryWindowsCode();
}

QtMessageHandler PreviousMessageHandler = nullptr;

void KeepBeforeAFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) KeepEveryWindowsCodeAtExit();
  if (PreviousMessageHandler) return PreviousMessageHandler(type, context, message);
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

#ifdef Q_OS_UNIX

// The write end of the self-pipe: all a signal handler may touch.
int SignalPipeWriteEnd = -1;

void ForwardSignal(int number) {
  const int savedErrno = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(SignalPipeWriteEnd, &byte, 1);
  errno = savedErrno;
}

void LeaveTheEventLoopOnSignals(QCoreApplication& app) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  SignalPipeWriteEnd = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [readEnd = ends[0]] {
    char number = 0;
    if (::read(readEnd, &number, 1) == 1) QCoreApplication::exit(SignalExitBase + number);
  });
  struct sigaction action {};
  action.sa_handler = ForwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}

#else

void LeaveTheEventLoopOnSignals(QCoreApplication&) {}

#endif

}  // namespace

void EndCleanlyOnTermination(QCoreApplication& app) {
  LeaveTheEventLoopOnSignals(app);
  PreviousMessageHandler = qInstallMessageHandler(KeepBeforeAFatalMessage);
  std::atexit(KeepEveryWindowsCodeAtExit);
}

}  // namespace tonarik
