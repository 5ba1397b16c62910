// The text cursor stops blinking in a long line and blinks again elsewhere.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>

#include "steady_cursor.h"

namespace tonarik {

class SteadyCursorTest : public QObject {
  Q_OBJECT

 private slots:
  void blinksOnlyOutsideLongLines() {
    const int systemFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QVERIFY(systemFlashTime > 0);
    QPlainTextEdit text;
    const QString longLine(LongLineCharacters + 1, u'1');
    text.setPlainText(QStringLiteral("1　2\n") + longLine);
    {
      SteadyCursor cursor(text);
      struct Case {
        const char* where;
        int position;
        bool steady;
      };
      // The short first line, the long second one, its very end, back again.
      const Case cases[] = {{"short line", 1, false},
                            {"long line", 10, true},
                            {"end of the long line", static_cast<int>(text.document()->characterCount() - 1), true},
                            {"short line again", 0, false}};
      for (const Case& c : cases) {
        QTextCursor moved = text.textCursor();
        moved.setPosition(c.position);
        text.setTextCursor(moved);
        QVERIFY2(cursor.isSteady() == c.steady, c.where);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), c.steady ? 0 : systemFlashTime);
      }
      // An edit that makes the cursor's own line long counts as well.
      text.setPlainText(longLine);
      QVERIFY(cursor.isSteady());
    }
    // Gone with the text box's watcher: the system's blink comes back.
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), systemFlashTime);
  }
};

}  // namespace tonarik

QTEST_MAIN(tonarik::SteadyCursorTest)
#include "steady_cursor_test.moc"
