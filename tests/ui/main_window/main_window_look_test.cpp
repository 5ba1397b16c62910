// How the main window looks and answers the keyboard where the desktop's
// style and Qt's list defaults would differ from its layout: the coloured
// buttons and the frame in their own colours, on each style, and the first
// key in a list with nothing chosen.
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include "application_setup.h"
#include "main_window.h"
#include "recording_services.h"

namespace {

const QColor Green(0xC0, 0xFF, 0xC0), Peach(0xFF, 0xE0, 0xC0), PaleYellow(0xFF, 0xFF, 0xC0);

}  // namespace

class MainWindowLookTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tonarik::SetUpApplication(*qApp); }
  void init() {}
  void flatColours_data();
  void flatColours();
  void firstKeyInAList_data();
  void firstKeyInAList();

 private:
  std::unique_ptr<tonarik::MainWindow> showWindow() {
    auto window = std::make_unique<tonarik::MainWindow>(shell, files);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qFatal("window not shown");
    return window;
  }
  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
};

void MainWindowLookTest::flatColours_data() {
  QTest::addColumn<QString>("style");
  for (const QString& style : {u"Fusion"_qs, u"Windows"_qs}) QTest::newRow(qPrintable(style)) << style;
}

void MainWindowLookTest::flatColours() {
  QFETCH(QString, style);
  QVERIFY(QStyleFactory::keys().contains(style));
  QApplication::setStyle(style);
  auto window = showWindow();
  auto& command1 = *window->findChild<QPushButton*>(u"Command1"_qs);
  auto& check1 = *window->findChild<QPushButton*>(u"Check1"_qs);

  const QImage enter = command1.grab().toImage();
  QCOMPARE(enter.pixelColor(5, 5), Green);
  // The picture's transparent corner shows the face.
  const QPoint picture = command1.rect().center() - QPoint(24, 24);
  QCOMPARE(enter.pixelColor(picture), Green);

  // Raised: light above and left, dark below and right; checked, the other
  // way round.
  for (bool checked : {true, false}) {
    check1.setChecked(checked);
    const QImage face = check1.grab().toImage();
    QCOMPARE(face.pixelColor(4, face.height() / 2), Peach);
    const int topLeft = qGray(face.pixel(0, 0));
    const int bottomRight = qGray(face.pixel(face.width() - 1, face.height() - 1));
    QVERIFY2(checked ? topLeft < bottomRight : topLeft > bottomRight,
             qPrintable(QStringLiteral("%1 %2").arg(topLeft).arg(bottomRight)));
  }

  // Inside the frame, right of the enter button.
  const QImage frame = window->findChild<QGroupBox*>(u"Frame1"_qs)->grab().toImage();
  QCOMPARE(frame.pixelColor(297, 100), PaleYellow);
}

void MainWindowLookTest::firstKeyInAList_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<int>("chosen");
  QTest::newRow("Down chooses ド") << u"List1"_qs << QList<int>{Qt::Key_Down} << 0;
  QTest::newRow("Down chooses 4分") << u"List2"_qs << QList<int>{Qt::Key_Down} << 0;
  QTest::newRow("Up") << u"List1"_qs << QList<int>{Qt::Key_Up} << 0;
  QTest::newRow("Home") << u"List1"_qs << QList<int>{Qt::Key_Home} << 0;
  QTest::newRow("End") << u"List2"_qs << QList<int>{Qt::Key_End} << 7;
  QTest::newRow("Page Up") << u"List1"_qs << QList<int>{Qt::Key_PageUp} << 0;
  QTest::newRow("Page Down") << u"List2"_qs << QList<int>{Qt::Key_PageDown} << 7;
  QTest::newRow("then Down moves on") << u"List1"_qs << QList<int>{Qt::Key_Down, Qt::Key_Down} << 1;
}

void MainWindowLookTest::firstKeyInAList() {
  QFETCH(QString, list);
  QFETCH(QList<int>, keys);
  QFETCH(int, chosen);
  auto window = showWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // Tab from the code text reaches List1 first, List2 after it.
  const int tabs = list == u"List1"_qs ? 1 : 2;
  for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* box = window->findChild<QListWidget*>(list);
  QCOMPARE(QApplication::focusWidget(), box);
  for (int key : keys) QTest::keyClick(box, Qt::Key(key));
  const tonarik::NoteChoice choice = window->currentNoteChoice();
  QCOMPARE(list == u"List1"_qs ? choice.pitchIndex : choice.lengthIndex, chosen);
}

QTEST_MAIN(MainWindowLookTest)
#include "main_window_look_test.moc"
