// The main window as it opens: its fonts, menus, pictures, layout, lists
// and tab order, and a close that asks nothing.
#include <QAction>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "main_window_driver.h"
#include "worked_example.h"

using tonarik::testing::Lengths;
using tonarik::testing::Pitches;

class MainWindowTest : public QObject, tonarik::testing::MainWindowDriver {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void setupFontsAndTranslations_data();
  void setupFontsAndTranslations();
  void startState();
  void menus();
  void pictures();
  void windowIsFixed();
  void layout_data();
  void layout();
  void stacking();
  void listsShowAllEntries_data();
  void listsShowAllEntries();
  void tabOrder_data();
  void tabOrder();
  void closingAsksNothing();
};

void MainWindowTest::initTestCase() { tonarik::SetUpApplication(*qApp); }

void MainWindowTest::init() { QVERIFY(openWindow()); }

void MainWindowTest::cleanup() { window.reset(); }

void MainWindowTest::setupFontsAndTranslations_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<bool>("needsJapanese");
  QTest::newRow("gothic") << u"ＭＳ Ｐゴシック"_qs << true;
  QTest::newRow("application font") << QApplication::font().family() << true;
  QTest::newRow("Times New Roman") << u"Times New Roman"_qs << false;
  QTest::newRow("Tahoma") << u"Tahoma"_qs << false;
}

void MainWindowTest::setupFontsAndTranslations() {
  QFETCH(QString, family);
  QFETCH(bool, needsJapanese);
  const QString shown = QFontInfo(QFont(family)).family();
  QVERIFY2(QFontDatabase::hasFamily(shown), qPrintable(shown));
  if (needsJapanese) {
    QVERIFY2(QFontDatabase::writingSystems(shown).contains(QFontDatabase::Japanese), qPrintable(shown));
  }
  // The text box's context menu comes from Qt's own translations.
  QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Undo"), u"元に戻す(&U)"_qs);
}

void MainWindowTest::startState() {
  QCOMPARE(window->windowTitle(), u"Tonarik 1.5"_qs);
  for (auto* list : {&list1(), &list2()}) {
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
  }
  QStringList pitchEntries, lengthEntries;
  for (int row = 0; row < list1().count(); ++row) pitchEntries << list1().item(row)->text();
  for (int row = 0; row < list2().count(); ++row) lengthEntries << list2().item(row)->text();
  QCOMPARE(pitchEntries, Pitches);
  QCOMPARE(lengthEntries, Lengths);
  QCOMPARE(combo1().count(), 2);
  QCOMPARE(combo1().itemText(1), u"#あり"_qs);
  QCOMPARE(combo2().count(), 3);
  QCOMPARE(combo2().itemText(1), u"低音域"_qs);
  QCOMPARE(combo2().itemText(2), u"高音域"_qs);
  QCOMPARE(combo1().currentText(), u"#なし"_qs);
  QCOMPARE(combo2().currentText(), u"中音域"_qs);
  QVERIFY(combo1().isEnabled());
  QVERIFY(combo2().isEnabled());
  QVERIFY(check1().isCheckable());
  QVERIFY(check1().isChecked());
  QCOMPARE(check1().text(), u"自動初期化"_qs);
  QVERIFY(label7().text().isEmpty());
  QVERIFY(text1().document()->isEmpty());
  QCOMPARE(QApplication::focusWidget(), &text1());
  QCOMPARE(window->lastPitch(), 8);
  QCOMPARE(command1().toolTip(), u"入力"_qs);
  QVERIFY(command1().text().isEmpty());
  QCOMPARE(control<QGroupBox>("Frame1").title(), u"音の追加"_qs);
  QCOMPARE(control<QLabel>("Label6").text(), u"完成コード"_qs);
  // Text1 wraps instead of scrolling sideways and passes Tab on.
  QCOMPARE(text1().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(text1().lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QVERIFY(text1().tabChangesFocus());
}

void MainWindowTest::menus() {
  struct Item {
    const char* name;
    QString text;
  };
  const Item menus[] = {
      {"Fe", u"ファイル(&F)"_qs}, {"Vw", u"表示(&V)"_qs}, {"Ens", u"演奏(&P)"_qs}, {"Hh", u"ヘルプ(&H)"_qs}};
  for (const Item& menu : menus) QCOMPARE(control<QMenu>(menu.name).title(), menu.text);

  const Item items[] = {
      {"Opn", u"開く(&O)..."_qs},     {"Imp", u"読み込み(&I)..."_qs}, {"Sve", u"保存(&S)"_qs},
      {"Exs", u"書き出し(&E)..."_qs}, {"Prt", u"印刷(&P)..."_qs},     {"Pdf", u"PDFに書き出す..."_qs},
      {"Bye", u"終了(&X)"_qs},        {"HlpInd", u"目次(&C)"_qs},     {"Veri", u"バージョン情報(&V)"_qs}};
  for (const Item& item : items) {
    auto& action = control<QAction>(item.name);
    QCOMPARE(action.text(), item.text);
    QVERIFY2(action.shortcuts().isEmpty(), item.name);
    QVERIFY(action.isEnabled());
  }
  // The file menu: the items in their order, the added ones among them.
  const QList<QAction*> fileItems = control<QMenu>("Fe").actions();
  const QList<QAction*> helpItems = control<QMenu>("Hh").actions();
  QStringList fileOrder;
  for (const QAction* action : fileItems)
    fileOrder.append(action->isSeparator() ? u"-"_qs + action->objectName()
                                           : (action->menu() ? action->menu()->objectName() : action->objectName()));
  QCOMPARE(fileOrder, (QStringList{u"NewFile"_qs, u"Opn"_qs, u"Imp"_qs, u"Sve"_qs, u"SaveAgain"_qs, u"Exs"_qs,
                                   u"-br"_qs, u"Prt"_qs, u"Pdf"_qs, u"-"_qs, u"RecentFiles"_qs, u"-"_qs, u"Bye"_qs}));
  QCOMPARE(control<QAction>("NewFile").text(), u"新規(&N)"_qs);
  QCOMPARE(control<QAction>("NewFile").shortcut(), QKeySequence(u"Ctrl+N"_qs));
  QCOMPARE(control<QAction>("SaveAgain").text(), u"上書き保存"_qs);
  QCOMPARE(control<QAction>("SaveAgain").shortcut(), QKeySequence(u"Ctrl+S"_qs));
  QCOMPARE(control<QMenu>("RecentFiles").title(), u"最近使ったファイル(&R)"_qs);
  QCOMPARE(helpItems.size(), 3);
  QCOMPARE(control<QAction>("Gid").text(), u"入力ガイド(&G)"_qs);
  QCOMPARE(control<QAction>("Gid").shortcut(), QKeySequence(u"Ctrl+G"_qs));
  QVERIFY(helpItems[1]->isSeparator());
  QCOMPARE(helpItems[1]->objectName(), u"br2"_qs);
}

void MainWindowTest::pictures() {
  QCOMPARE(control<QLabel>("Image1").pixmap().size(), QSize(80, 50));
  QVERIFY(!command1().icon().isNull());
  QCOMPARE(command1().iconSize(), QSize(50, 50));
  QVERIFY(!window->windowIcon().isNull());
}

void MainWindowTest::windowIsFixed() {
  const int menuBarHeight = window->menuBar()->height();
  QCOMPARE(window->centralWidget()->size(), QSize(322, 441));
  QCOMPARE(window->minimumSize(), window->maximumSize());
  QCOMPARE(window->size(), QSize(322, 441 + menuBarHeight));
  const Qt::WindowFlags flags = window->windowFlags();
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
}

// The layout in pixels (twips / 15), relative to the control's container,
// with the colour and font each control has of its own.

void MainWindowTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<int>("colourRole");  // a QPalette::ColorRole, or -1 for none checked
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<QString>("font");  // family and points; "" for the window's own

  const int none = -1, window = QPalette::Window, button = QPalette::Button, text = QPalette::WindowText;
  const QColor paleYellow(0xFF, 0xFF, 0xC0);
  const QString gothic = u"ＭＳ Ｐゴシック"_qs;
  QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 305, 177) << window << paleYellow << "";
  QTest::newRow("Label1") << "Label1" << QRect(8, 24, 25, 17) << none << QColor() << "";
  QTest::newRow("List1") << "List1" << QRect(8, 40, 33, 108) << none << QColor() << gothic + " 9.75";
  QTest::newRow("Label4") << "Label4" << QRect(56, 24, 49, 17) << none << QColor() << "";
  QTest::newRow("Combo1") << "Combo1" << QRect(56, 40, 65, 20) << none << QColor() << "";
  QTest::newRow("Label5") << "Label5" << QRect(56, 64, 41, 17) << none << QColor() << "";
  QTest::newRow("Combo2") << "Combo2" << QRect(56, 80, 65, 20) << none << QColor() << "";
  QTest::newRow("Check1") << "Check1" << QRect(56, 112, 81, 17) << button << QColor(0xFF, 0xE0, 0xC0) << "";
  QTest::newRow("Label3(0)") << "Label3_0" << QRect(104, 56, 33, 33) << text << QColor(0xFF, 0x00, 0x00)
                             << gothic + " 24";
  QTest::newRow("Label3(1)") << "Label3_1" << QRect(112, 64, 33, 49) << text << QColor(0xE0, 0xE0, 0xE0)
                             << gothic + " 24";
  QTest::newRow("Label2") << "Label2" << QRect(144, 24, 65, 17) << none << QColor() << "";
  QTest::newRow("List2") << "List2" << QRect(144, 40, 65, 108) << none << QColor() << gothic + " 9.75";
  QTest::newRow("Image1") << "Image1" << QRect(216, 24, 80, 50) << none << QColor() << "";
  QTest::newRow("Command1") << "Command1" << QRect(216, 80, 73, 65) << button << QColor(0xC0, 0xFF, 0xC0) << "Tahoma 9";
  QTest::newRow("Label7") << "Label7" << QRect(8, 152, 281, 17) << none << QColor() << "";
  QTest::newRow("Label6") << "Label6" << QRect(8, 192, 57, 17) << window << paleYellow << "";
  QTest::newRow("Text1") << "Text1" << QRect(8, 208, 305, 225) << none << QColor() << "";
}

void MainWindowTest::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(int, colourRole);
  QFETCH(QColor, colour);
  QFETCH(QString, font);

  auto* widget = window->findChild<QWidget*>(name);
  QVERIFY(widget);
  QCOMPARE(widget->geometry(), geometry);
  if (colourRole >= 0) QCOMPARE(widget->palette().color(QPalette::ColorRole(colourRole)), colour);
  if (font.isEmpty()) {
    QCOMPARE(widget->font().family(), QApplication::font().family());
  } else {
    const QFont& own = widget->font();
    QCOMPARE(QStringLiteral("%1 %2").arg(own.family(), QString::number(own.pointSizeF())), font);
    QVERIFY(!own.bold() && !own.italic());
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) QVERIFY(!label->autoFillBackground());
}

// Later children are drawn over earlier ones: the labels and the picture lie
// in their given order, and every control that takes input lies above them.

void MainWindowTest::stacking() {
  const QStringList labelsBackToFront = {u"Label3_1"_qs, u"Label1"_qs, u"Label2"_qs, u"Label3_0"_qs,
                                         u"Label4"_qs,   u"Label5"_qs, u"Image1"_qs, u"Label7"_qs};
  QStringList labels;
  int lastLabel = -1, firstControl = -1;
  const QObjectList children = control<QWidget>("Frame1").children();
  for (int i = 0; i < children.size(); ++i) {
    if (qobject_cast<QLabel*>(children[i])) {
      labels.append(children[i]->objectName());
      lastLabel = i;
    } else if (firstControl < 0 && children[i]->isWidgetType()) {
      firstControl = i;
    }
  }
  QCOMPARE(labels, labelsBackToFront);
  QVERIFY(firstControl > lastLabel);
}

void MainWindowTest::listsShowAllEntries_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("List1") << u"List1"_qs;
  QTest::newRow("List2") << u"List2"_qs;
}

void MainWindowTest::listsShowAllEntries() {
  QFETCH(QString, name);
  auto& list = *window->findChild<QListWidget*>(name);
  QCOMPARE(list.count(), 8);
  QVERIFY(!list.verticalScrollBar()->isVisible());
  QVERIFY(!list.horizontalScrollBar()->isVisible());
  const QRect viewport = list.viewport()->rect();
  const QFontMetrics metrics(list.font());
  for (int row = 0; row < list.count(); ++row) {
    const QRect rowRect = list.visualItemRect(list.item(row));
    QVERIFY2(viewport.contains(rowRect), qPrintable(list.item(row)->text()));
    QVERIFY2(metrics.horizontalAdvance(list.item(row)->text()) <= viewport.width(), qPrintable(list.item(row)->text()));
  }
}

void MainWindowTest::tabOrder_data() {
  QTest::addColumn<int>("pitch");
  QTest::addColumn<QStringList>("order");
  const QStringList all = {u"List1"_qs,    u"List2"_qs,  u"Combo1"_qs, u"Combo2"_qs,
                           u"Command1"_qs, u"Check1"_qs, u"Text1"_qs};
  QTest::newRow("at start") << -1 << all;
  QTest::newRow("after 休") << 7 << QStringList{u"List1"_qs, u"List2"_qs, u"Command1"_qs, u"Check1"_qs, u"Text1"_qs};
  QTest::newRow("after ミ") << 2 << QStringList{u"List1"_qs,    u"List2"_qs,  u"Combo2"_qs,
                                                u"Command1"_qs, u"Check1"_qs, u"Text1"_qs};
}

void MainWindowTest::tabOrder() {
  QFETCH(int, pitch);
  QFETCH(QStringList, order);
  if (pitch >= 0) clickRow(list1(), pitch);
  text1().setFocus();
  QStringList visited;
  for (int i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited, order);
  // Passing through a list makes a row current, which is no choice.
  QCOMPARE(window->currentNoteChoice().pitchIndex, pitch);
  QCOMPARE(window->currentNoteChoice().lengthIndex, -1);
  QVERIFY(!text1().toPlainText().contains(QLatin1Char('\t')));
}

void MainWindowTest::closingAsksNothing() {
  choose(0, 0);
  press();
  QVERIFY(QGuiApplication::quitOnLastWindowClosed());
  QVERIFY(window->close());
  QVERIFY(!window->isVisible());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(files.dialogCalls.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
