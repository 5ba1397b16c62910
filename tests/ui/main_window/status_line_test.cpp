// The status line: a long text cut at its width with the whole in the
// tooltip, the label's own text untouched; 「詳細」 opens the report behind
// the text and goes when another text comes.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "modal_dialogs.h"
#include "status_line.h"

using tonarik::StatusLine;
using tonarik::testing::WhenModal;

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void longTextIsCutWithTheWholeInTheTooltip();
  void detailsOpenTheReportAndGoWithTheirText();
};

namespace {

struct Line {
  QWidget window;
  QLabel& label = *new QLabel(&window);
  StatusLine& status = *new StatusLine(label);
  QToolButton& details = *label.findChild<QToolButton*>(u"StatusDetails"_qs);

  Line() {
    label.setFrameShape(QFrame::Panel);
    label.setGeometry(8, 8, 200, 17);
    window.resize(220, 40);
    window.show();
  }
};

const QString Long = u"12行40列: ここに書けない文字です（ほか 41 件） 読めないバイト列 3 か所を � にしました。"_qs;

}  // namespace

void StatusLineTest::longTextIsCutWithTheWholeInTheTooltip() {
  Line line;
  line.status.show(u"3 個の音符を読み込みました。"_qs, {}, {});
  QVERIFY(!line.status.isElided());
  line.status.show(Long, {}, {});
  QVERIFY(line.status.isElided());
  QCOMPARE(line.label.text(), Long);
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), line.label.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&line.label, &help);
  QTRY_COMPARE(QToolTip::text(), Long);
  // A text set on the label itself is cut as well.
  line.label.setText(Long + Long);
  QVERIFY(line.status.isElided());
}

void StatusLineTest::detailsOpenTheReportAndGoWithTheirText() {
  Line line;
  QVERIFY(!line.details.isVisible());
  line.status.show(Long, u"読めなかったところ"_qs, u"1行1列: 一つ目\n2行1列: 二つ目"_qs);
  QVERIFY(line.details.isVisible());
  QCOMPARE(line.details.text(), u"詳細"_qs);
  QVERIFY(line.details.geometry().right() <= line.label.contentsRect().right());

  QString title, report;
  WhenModal<QDialog> read([&](QDialog& dialog) {
    title = dialog.windowTitle();
    report = dialog.findChild<QPlainTextEdit*>()->toPlainText();
    dialog.reject();
  });
  line.details.click();
  QVERIFY(read.seen());
  QCOMPARE(title, u"読めなかったところ"_qs);
  QCOMPARE(report, u"1行1列: 一つ目\n2行1列: 二つ目"_qs);

  // Another text, from whoever sets it, has no report behind it.
  line.label.setText(u"入力しました"_qs);
  line.label.repaint();
  QVERIFY(!line.details.isVisible());
}

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
