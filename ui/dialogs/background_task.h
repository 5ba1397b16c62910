#pragma once
// Long work off the GUI thread: the work runs on a thread of its own and
// says how far it has come, while the window's event loop keeps running.
// BackgroundTask knows nothing of the widgets; RunWithProgress shows it in a
// progress dialog with the share done, the time left and キャンセル.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "cancel_token.h"

class QThread;
class QWidget;

namespace tonarik {

// Told by the work how far it is, from 0 to 1 (or WaitingForTheUser while
// the GUI thread asks the user something for it); false once the user has
// cancelled, and the work then stops as soon as it can.
using ProgressReport = std::function<bool(double done)>;
inline constexpr double WaitingForTheUser = -1;
using BackgroundWork = std::function<void(const ProgressReport& report)>;
// Work that also looks at the stop itself, as the core's long work does
// (CancelCheck in its main loops): it stops within 50 ms of a キャンセル or
// of the window's end. A WorkCancelled it throws is a cancel, not a failure.
using CancellableWork = std::function<void(const ProgressReport& report, CancelCheck cancel)>;

class BackgroundTask final : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundTask(QObject* parent = nullptr);
  // Asks the work to stop and waits for it: it may use what its starter
  // holds.
  ~BackgroundTask() override;

  // Runs `work` on a thread of its own; one work at a time.
  void start(CancellableWork work);
  void start(BackgroundWork work);
  // The work's next report answers false, and its CancelCheck stops it.
  void cancel();
  bool isCancelled() const { return m_cancel && m_cancel->stopRequested(); }
  // What the work threw, for its starter to handle on the GUI thread.
  std::exception_ptr failure() const { return m_failure; }

 signals:
  // The share done, on the GUI thread, at most ten times a second.
  void progressed(double done);
  // The work has returned (or thrown); on the GUI thread.
  void finished();

 private:
  QThread* m_thread = nullptr;
  QTimer m_poll;
  std::atomic<double> m_done{0};
  // Made afresh for each work, which holds a view of it.
  std::unique_ptr<CancelToken> m_cancel;
  std::exception_ptr m_failure;
};

// The time left, as the progress dialog shows it, after `elapsedMs` for the
// share `done`: 「残り 約 40 秒」, 「残り 約 3 分」; "" while too little is
// done to tell.
QString TimeLeftText(double done, qint64 elapsedMs);

// Runs `work` as a BackgroundTask and returns once it has ended; what it
// threw is thrown again here. When it takes longer than half a second a
// progress dialog modal to `parent` shows `label`, the percentage and the
// time left, with キャンセル. Returns false when the user cancelled.
bool RunWithProgress(QWidget* parent, const QString& title, const QString& label, CancellableWork work);
bool RunWithProgress(QWidget* parent, const QString& title, const QString& label, BackgroundWork work);

}  // namespace tonarik
