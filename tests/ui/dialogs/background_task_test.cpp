// Long work off the GUI thread: the time left the progress dialog shows,
// what the work throws reaching its starter on the GUI thread, and a stop
// (キャンセル, the task's end) reaching work that looks only at its
// CancelCheck, as the core's readers do.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <new>

#include "background_task.h"

using tonarik::ProgressReport;

class BackgroundTaskTest : public QObject {
  Q_OBJECT

 private slots:
  void timeLeft_data();
  void timeLeft();
  void theWorkRunsOffTheGuiThreadAndItsFailureComesBack();
  void aStopReachesWorkThatLooksOnlyAtItsCheck();
};

void BackgroundTaskTest::timeLeft_data() {
  QTest::addColumn<double>("done");
  QTest::addColumn<qint64>("elapsedMs");
  QTest::addColumn<QString>("text");

  QTest::newRow("too early to tell") << 0.5 << qint64{900} << QString();
  QTest::newRow("too little done") << 0.005 << qint64{5000} << QString();
  QTest::newRow("half in 10 s") << 0.5 << qint64{10'000} << u"残り 約 10 秒"_qs;
  QTest::newRow("a part of a second rounds up") << 0.99 << qint64{2000} << u"残り 約 1 秒"_qs;
  QTest::newRow("minutes") << 0.1 << qint64{20'000} << u"残り 約 3 分"_qs;
  QTest::newRow("done") << 1.0 << qint64{20'000} << QString();
}

void BackgroundTaskTest::timeLeft() {
  QFETCH(double, done);
  QFETCH(qint64, elapsedMs);
  QFETCH(QString, text);
  QCOMPARE(tonarik::TimeLeftText(done, elapsedMs), text);
}

void BackgroundTaskTest::theWorkRunsOffTheGuiThreadAndItsFailureComesBack() {
  QThread* workThread = nullptr;
  bool answered = false;
  QVERIFY(tonarik::RunWithProgress(nullptr, u"t"_qs, u"l"_qs, [&](const ProgressReport& report) {
    workThread = QThread::currentThread();
    answered = report(0.5);
  }));
  QVERIFY(workThread != nullptr && workThread != qApp->thread());
  QVERIFY(answered);
  QVERIFY_THROWS_EXCEPTION(
      std::bad_alloc,
      tonarik::RunWithProgress(nullptr, u"t"_qs, u"l"_qs, [](const ProgressReport&) { throw std::bad_alloc(); }));
}

// A reader's main loop: it stops only by the WorkCancelled its check throws.
void ReadForever(const ProgressReport&, tonarik::CancelCheck cancel) {
  for (;;) cancel.step();
}

void BackgroundTaskTest::aStopReachesWorkThatLooksOnlyAtItsCheck() {
  // キャンセル in the progress dialog: the run ends as cancelled, no failure.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
        press.stop();
        dialog->findChild<QPushButton*>()->click();
      }
  });
  press.start(50);
  QVERIFY(!tonarik::RunWithProgress(nullptr, u"t"_qs, u"l"_qs, ReadForever));
  // The task going, as when the window closes: it stops the work and waits.
  auto task = std::make_unique<tonarik::BackgroundTask>();
  task->start(ReadForever);
  QTest::qWait(50);
  task.reset();
}

QTEST_MAIN(BackgroundTaskTest)
#include "background_task_test.moc"
