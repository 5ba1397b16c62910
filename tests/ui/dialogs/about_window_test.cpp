// The About window on its own: its look, and what the pointer and the keys
// do on it. Events go through the window, so they reach whatever control
// lies under the pointer, as a user's would.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "about_window.h"
#include "recording_services.h"

using tonarik::AboutWindow;
using tonarik::testing::RecordingShellService;

namespace {

// Points in window pixels, with what lies there.
constexpr QPoint OnLabel3{100, 120};
constexpr QPoint OnLabel2{200, 84};           // above Line3
constexpr QPoint OnLabel1Front{60, 30};       // the yellow title only
constexpr QPoint OnLabel1Back{182, 70};       // the white copy only
constexpr QPoint OnLine2OverLabel1{100, 64};  // the rules cross the title's box
constexpr QPoint OnLine1Bare{250, 63};        // past the title's box
constexpr QPoint OnLine2Bare{250, 64};
constexpr QPoint OnLine3Bare{280, 93};  // past Label2's box
constexpr QPoint OnLine3OverLabel2{200, 93};
constexpr QPoint BareTopLeft{3, 3};
constexpr QPoint BareRightOfLabel3{300, 120};

QColor TextColour(const QWidget* label) { return label->palette().color(QPalette::WindowText); }

}  // namespace

class AboutWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void window();
  void controls_data();
  void controls();
  void stacking_data();
  void stacking();
  void hoverColour_data();
  void hoverColour();
  void clicks_data();
  void clicks();
  void doubleClickOnAddressOpensItOnce();
  void keysDoNothing_data();
  void keysDoNothing();

 private:
  QLabel* label(const char* name) const { return m_about->findChild<QLabel*>(name); }
  void moveTo(QPoint p) { QTest::mouseMove(m_about->windowHandle(), p); }
  void clickAt(QPoint p) { QTest::mouseClick(m_about->windowHandle(), Qt::LeftButton, {}, p); }

  RecordingShellService m_shell;
  std::unique_ptr<AboutWindow> m_about;
};

void AboutWindowTest::init() {
  m_shell.calls.clear();
  m_about = std::make_unique<AboutWindow>(m_shell);
  m_about->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
}

void AboutWindowTest::cleanup() { m_about.reset(); }

void AboutWindowTest::window() {
  const Qt::WindowFlags flags = m_about->windowFlags();
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);  // no task-bar button
  QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(m_about->size(), QSize(312, 137));
  QCOMPARE(m_about->minimumSize(), m_about->maximumSize());
  QCOMPARE(m_about->windowTitle(), QStringLiteral("Form1"));
  QVERIFY(m_about->autoFillBackground());
  QCOMPARE(m_about->palette().color(QPalette::Window), QColor(0x00, 0x00, 0x00));
}

void AboutWindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("font");  // family, points and weight; "" for the default

  QTest::newRow("Label3") << "Label3" << QRect(64, 112, 185, 17) << QColor(0xC0, 0xC0, 0xFF)
                          << QString::fromUtf8(TONARIK_AUTHOR_ADDRESS) << "ＭＳ Ｐゴシック 9 bold";
  QTest::newRow("Label2") << "Label2" << QRect(160, 80, 65, 17) << QColor(0xFF, 0xFF, 0xFF) << "Version 1.5"
                          << "";
  QTest::newRow("Label1(0)") << "Label1_0" << QRect(40, 24, 137, 41) << QColor(0xFF, 0xFF, 0x00) << "Tonarik"
                             << "Times New Roman 24 regular";
  QTest::newRow("Label1(1)") << "Label1_1" << QRect(48, 32, 137, 41) << QColor(0xFF, 0xFF, 0xFF) << "Tonarik"
                             << "Times New Roman 24 regular";
  // A 2-pixel rule is centred on its line; the blue one lies on its lower half.
  QTest::newRow("Line1") << "Line1" << QRect(40, 63, 232, 2) << QColor(0xFF, 0xFF, 0xFF) << ""
                         << "";
  QTest::newRow("Line2") << "Line2" << QRect(40, 64, 232, 1) << QColor(0x00, 0x00, 0xFF) << ""
                         << "";
  QTest::newRow("Line3") << "Line3" << QRect(160, 93, 136, 1) << QColor(0xFF, 0xE0, 0xC0) << ""
                         << "";
}

void AboutWindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QColor, colour);
  QFETCH(QString, text);
  QFETCH(QString, font);

  auto* widget = m_about->findChild<QWidget*>(name);
  QVERIFY(widget);
  QCOMPARE(widget->geometry(), geometry);
  if (auto* asLabel = qobject_cast<QLabel*>(widget)) {
    QCOMPARE(TextColour(asLabel), colour);
    QCOMPARE(asLabel->text(), text);
    QCOMPARE(asLabel->textFormat(), Qt::PlainText);
    QCOMPARE(asLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!asLabel->autoFillBackground());
    const QFont& own = asLabel->font();
    if (font.isEmpty()) {
      QCOMPARE(own.resolveMask(), 0u);
    } else {
      const QString described =
          QStringLiteral("%1 %2 %3")
              .arg(own.family(), QString::number(own.pointSizeF()), own.bold() ? "bold" : "regular");
      QCOMPARE(described, font);
      QVERIFY(!own.italic() && !own.underline() && !own.strikeOut());
    }
  } else {
    QVERIFY(widget->autoFillBackground());
    QCOMPARE(widget->palette().color(QPalette::Window), colour);
  }
}

void AboutWindowTest::stacking_data() {
  QTest::addColumn<QString>("front");
  QTest::addColumn<QString>("back");
  QTest::newRow("address over the rules") << "Label3"
                                          << "Line3";
  QTest::newRow("Line3 over Line2") << "Line3"
                                    << "Line2";
  QTest::newRow("blue rule over white rule") << "Line2"
                                             << "Line1";
  QTest::newRow("rules over the version") << "Line1"
                                          << "Label2";
  QTest::newRow("version over the title") << "Label2"
                                          << "Label1_0";
  QTest::newRow("yellow title over white copy") << "Label1_0"
                                                << "Label1_1";
}

void AboutWindowTest::stacking() {
  QFETCH(QString, front);
  QFETCH(QString, back);
  // Siblings are painted in the order of the list: a later one lies in front.
  const QObjectList& children = m_about->children();
  const auto indexOf = [&](const QString& name) { return children.indexOf(m_about->findChild<QWidget*>(name)); };
  QVERIFY(indexOf(back) >= 0);
  QVERIFY(indexOf(front) > indexOf(back));
}

void AboutWindowTest::hoverColour_data() {
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QColor>("expected");
  const QColor resting(0xC0, 0xC0, 0xFF);
  const QColor hover(0xFF, 0x00, 0x00);
  // Each row first moves onto the address (red), then to `to`.
  QTest::newRow("address") << OnLabel3 << hover;
  QTest::newRow("bare surface") << BareTopLeft << resting;
  QTest::newRow("bare beside the address") << BareRightOfLabel3 << resting;
  QTest::newRow("Line1 on bare surface") << OnLine1Bare << resting;
  QTest::newRow("Line2 on bare surface") << OnLine2Bare << resting;
  QTest::newRow("Line3 on bare surface") << OnLine3Bare << resting;
  QTest::newRow("Label2") << OnLabel2 << hover;
  QTest::newRow("Line3 over Label2") << OnLine3OverLabel2 << hover;
  QTest::newRow("Label1(0)") << OnLabel1Front << hover;
  QTest::newRow("Label1(1)") << OnLabel1Back << hover;
  QTest::newRow("Line2 over the title") << OnLine2OverLabel1 << hover;
}

void AboutWindowTest::hoverColour() {
  QFETCH(QPoint, to);
  QFETCH(QColor, expected);
  QLabel* address = label("Label3");
  QCOMPARE(TextColour(address), QColor(0xC0, 0xC0, 0xFF));
  moveTo(BareTopLeft);
  moveTo(OnLabel3);
  QCOMPARE(TextColour(address), QColor(0xFF, 0x00, 0x00));
  moveTo(to);
  QCOMPARE(TextColour(address), expected);
  QVERIFY(m_about->isVisible());
}

void AboutWindowTest::clicks_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<int>("opened");
  QTest::newRow("address") << OnLabel3 << false << 1;
  QTest::newRow("Label2") << OnLabel2 << false << 0;
  QTest::newRow("Label1(0)") << OnLabel1Front << false << 0;
  QTest::newRow("Label1(1)") << OnLabel1Back << false << 0;
  QTest::newRow("Line2 over the title") << OnLine2OverLabel1 << false << 0;
  QTest::newRow("Line3 over Label2") << OnLine3OverLabel2 << false << 0;
  QTest::newRow("bare surface") << BareTopLeft << true << 0;
  QTest::newRow("Line1") << OnLine1Bare << true << 0;
  QTest::newRow("Line2") << OnLine2Bare << true << 0;
  QTest::newRow("Line3") << OnLine3Bare << true << 0;
}

void AboutWindowTest::clicks() {
  QFETCH(QPoint, at);
  QFETCH(bool, closes);
  QFETCH(int, opened);
  moveTo(at);
  clickAt(at);
  QCOMPARE(m_about->isVisible(), !closes);
  QCOMPARE(m_shell.calls.size(), opened);
  if (opened == 0) return;
  const auto& call = m_shell.calls.first();
  QCOMPARE(call.verb, QStringLiteral("open"));
  QCOMPARE(call.file, QString::fromUtf8(TONARIK_AUTHOR_ADDRESS));
  QCOMPARE(call.directory, QString());
  QCOMPARE(call.showCommand, 5);
  // The pointer is still over the address, so it stays red; a second click
  // opens it again.
  QCOMPARE(TextColour(label("Label3")), QColor(0xFF, 0x00, 0x00));
  QTest::mouseClick(m_about->windowHandle(), Qt::LeftButton, {}, at, 1000);
  QCOMPARE(m_shell.calls.size(), 2);
  QVERIFY(m_about->isVisible());
}

void AboutWindowTest::doubleClickOnAddressOpensItOnce() {
  QTest::mouseDClick(m_about->windowHandle(), Qt::LeftButton, {}, OnLabel3);
  QCOMPARE(m_shell.calls.size(), 1);
  QVERIFY(m_about->isVisible());
}

void AboutWindowTest::keysDoNothing_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("Enter") << int(Qt::Key_Enter);
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Space") << int(Qt::Key_Space);
}

void AboutWindowTest::keysDoNothing() {
  QFETCH(int, key);
  m_about->activateWindow();
  QTest::keyClick(m_about->windowHandle(), Qt::Key(key));
  QVERIFY(m_about->isVisible());
  QVERIFY(m_shell.calls.isEmpty());
}

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
