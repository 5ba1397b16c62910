// Long work on a thread of its own, with progress and cancel, shown in a dialog.
#include "background_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tonarik {
namespace {

const QString CancelText = QStringLiteral("キャンセル");
const QString CancellingText = QStringLiteral("キャンセルしています…");
const QString ProgressName = QStringLiteral("進み具合");
const QString SecondsLeft = QStringLiteral("残り 約 %1 秒");
const QString MinutesLeft = QStringLiteral("残り 約 %1 分");
constexpr int PollMilliseconds = 100;
// The dialog waits this long, so that short work never flashes one.
constexpr int DialogDelayMilliseconds = 500;
constexpr int DialogSteps = 1000;
// Before this share is done, or this time has passed, a guess would jump.
constexpr double MinShareToTell = 0.01;
constexpr qint64 MinElapsedToTellMs = 1000;

}  // namespace

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {
  m_poll.setInterval(PollMilliseconds);
  connect(&m_poll, &QTimer::timeout, this, [this] { emit progressed(m_done.load()); });
}

BackgroundTask::~BackgroundTask() {
  if (m_thread) {
    m_cancel->requestStop();
    m_thread->wait();
    delete m_thread;
  }
}

void BackgroundTask::start(BackgroundWork work) {
  start([work = std::move(work)](const ProgressReport& report, CancelCheck) { work(report); });
}

void BackgroundTask::start(CancellableWork work) {
  m_done = 0;
  m_cancel = std::make_unique<CancelToken>();
  m_failure = nullptr;
  m_thread = QThread::create([this, work = std::move(work)] {
    try {
      work(
          [this](double done) {
            m_done = done;
            return !m_cancel->stopRequested();
          },
          CancelCheck(*m_cancel));
    } catch (const WorkCancelled&) {
      // Stopped as asked: isCancelled() tells it.
    } catch (...) {
      m_failure = std::current_exception();
    }
  });
  // Queued to this object's thread, the GUI thread, after the work's end.
  connect(m_thread, &QThread::finished, this, [this] {
    m_poll.stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit progressed(m_done.load());
    emit finished();
  });
  m_poll.start();
  m_thread->start();
}

void BackgroundTask::cancel() {
  if (m_cancel) m_cancel->requestStop();
}

QString TimeLeftText(double done, qint64 elapsedMs) {
  if (done < MinShareToTell || elapsedMs < MinElapsedToTellMs || done >= 1) return {};
  const double left = static_cast<double>(elapsedMs) / 1000.0 * (1 - done) / done;
  if (left < 60) return SecondsLeft.arg(std::max(1, static_cast<int>(std::ceil(left))));
  return MinutesLeft.arg(static_cast<int>(std::ceil(left / 60)));
}

bool RunWithProgress(QWidget* parent, const QString& title, const QString& label, BackgroundWork work) {
  return RunWithProgress(parent, title, label,
                         [work = std::move(work)](const ProgressReport& report, CancelCheck) { work(report); });
}

bool RunWithProgress(QWidget* parent, const QString& title, const QString& label, CancellableWork work) {
  BackgroundTask task;
  // A bar that moves to and fro until the work tells its first share.
  QProgressDialog dialog(label, CancelText, 0, 0, parent);
  // A bar of its own, named for screen readers; it takes the dialog's range.
  auto* bar = new QProgressBar(&dialog);
  bar->setAccessibleName(ProgressName);
  dialog.setBar(bar);
  dialog.setRange(0, 0);
  dialog.setWindowTitle(title);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(DialogDelayMilliseconds);
  // Starts the dialog's own clock for that delay.
  dialog.setValue(0);
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  bool held = false;
  QObject::connect(&task, &BackgroundTask::progressed, &dialog, [&](double done) {
    // Out of the way of the question, and not brought back by its timer.
    if (done == WaitingForTheUser && !held) {
      held = true;
      dialog.setMinimumDuration(std::numeric_limits<int>::max());
      dialog.hide();
    } else if (done >= 0 && held) {
      held = false;
      dialog.setMinimumDuration(DialogDelayMilliseconds);
    }
    if (task.isCancelled() || done <= 0) return;
    if (dialog.maximum() == 0) dialog.setRange(0, DialogSteps);
    dialog.setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * DialogSteps)));
    const QString left = TimeLeftText(done, clock.elapsed());
    dialog.setLabelText(left.isEmpty() ? label : label + QLatin1Char('\n') + left);
  });
  QObject::connect(&dialog, &QProgressDialog::canceled, &task, [&] {
    task.cancel();
    dialog.setLabelText(CancellingText);
  });
  QObject::connect(&task, &BackgroundTask::finished, &loop, &QEventLoop::quit);
  task.start(std::move(work));
  loop.exec();
  dialog.hide();
  if (task.failure()) std::rethrow_exception(task.failure());
  return !task.isCancelled();
}

}  // namespace tonarik
