// The track dialog on its own: a dozen tracks in view, ranges by the
// phone's names, and 試聴 that turns into 停止 while it plays.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "track_dialog.h"

using tonarik::MelodyChoice;
using tonarik::MelodyChoiceKind;
using tonarik::TrackDialog;

class TrackDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void showsADozenTracksWithoutScrolling() {
    std::vector<MelodyChoice> choices;
    for (int number = 1; number <= TrackDialog::RowsShown; ++number)
      choices.push_back({number, u"Track", u"Tenor Sax", false, 10, 47, 84});
    TrackDialog dialog(MelodyChoiceKind::Track, choices, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableWidget*>(u"Tracks"_qs);
    QCOMPARE(table->verticalScrollBar()->maximum(), 0);
    const QRect last = table->visualItemRect(table->item(TrackDialog::RowsShown - 1, 0));
    QVERIFY(table->viewport()->rect().contains(last));
    QCOMPARE(table->item(0, 2)->text(), u"テナー・サックス"_qs);
    QCOMPARE(table->item(0, 4)->text(), u"シ2"_qs);
    QCOMPARE(table->item(0, 5)->text(), u"ド6"_qs);
  }

  void previewTurnsIntoStopWhilePlaying() {
    TrackDialog dialog(MelodyChoiceKind::Part, {{1, u"", u"", false, 3, 60, 64}, {2, u"", u"", false, 2, 72, 74}}, 2);
    auto* preview = dialog.findChild<QPushButton*>(u"Preview"_qs);
    auto* playing = dialog.findChild<QLabel*>(u"Playing"_qs);
    QSignalSpy asked(&dialog, &TrackDialog::previewRequested);
    QSignalSpy stopped(&dialog, &TrackDialog::previewStopRequested);
    preview->click();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toInt(), 2);
    // The window starts the sound and says so.
    dialog.showPreviewPlaying(2);
    QCOMPARE(preview->text(), u"停止"_qs);
    QCOMPARE(playing->text(), u"パート 2 を試聴しています"_qs);
    preview->click();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(preview->text(), u"試聴"_qs);
    QCOMPARE(playing->text(), QString());
  }
};

QTEST_MAIN(TrackDialogTest)
#include "track_dialog_test.moc"
