// The code document over a text box: the reading after every change, the
// entries the cursor touches both ways, an edit of entries as one undo step
// with LastPitch following, and the marks it composes on the text.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "code_document.h"

using tonarik::CodeDocument;
using tonarik::CodeNote;
using Highlight = tonarik::CodeDocument::Highlight;
using Entries = std::pair<int, int>;

Q_DECLARE_METATYPE(Entries)

namespace {

constexpr CodeNote Do{0, 0, 0, 0}, Re{1, 0, 0, 0}, Mi8{2, 0, 0, 2};

struct Editor {
  QPlainTextEdit text;
  CodeDocument document{text};

  explicit Editor(const QString& code) { text.setPlainText(code); }
  void select(int anchor, int position) {
    QTextCursor cursor(text.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
  }
  QString selectedText() const { return text.textCursor().selectedText(); }
  // The stretches with `colour` as background.
  QList<QPair<int, int>> marked(const QColor& colour) const {
    QList<QPair<int, int>> spans;
    for (const auto& mark : text.extraSelections())
      if (mark.format.background().style() != Qt::NoBrush && mark.format.background().color() == colour)
        spans.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    return spans;
  }
  int underlined() const {
    int count = 0;
    for (const auto& mark : text.extraSelections())
      count += mark.format.underlineStyle() == QTextCharFormat::WaveUnderline;
    return count;
  }
};

const QColor Amber(255, 214, 102);
const QColor LightBlue(189, 224, 254);

}  // namespace

class CodeDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void readingFollowsEveryChange();
  void cursorSelectsEntries_data();
  void cursorSelectsEntries();
  void selectEntriesSelectsExactlyTheirTokens();
  void replaceIsOneUndoStepWithLastPitch();
  void undoKeysInTheTextBoxFollowLastPitch();
  void highlightsAndProblemMarks();
  void soundingEntryStaysInSight();
};

void CodeDocumentTest::readingFollowsEveryChange() {
  Editor editor(u"1　　3"_qs);
  QSignalSpy changed(&editor.document, &CodeDocument::readingChanged);
  QCOMPARE(editor.document.reading().entries.size(), std::size_t(2));
  editor.text.moveCursor(QTextCursor::End);
  editor.text.insertPlainText(u"　　5\n0　　Q"_qs);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(editor.document.reading().entries.size(), std::size_t(4));
  QCOMPARE(editor.document.reading().problems.size(), std::size_t(1));
  // Positions are the text box's, across line breaks.
  QCOMPARE(editor.document.reading().entries[3].range.first, std::size_t(8));
  editor.text.clear();
  QVERIFY(editor.document.reading().entries.empty());
}

void CodeDocumentTest::cursorSelectsEntries_data() {
  QTest::addColumn<int>("anchor");
  QTest::addColumn<int>("position");
  QTest::addColumn<Entries>("entries");
  // "1　　3×2　　*×2　　5": ド 0-0, ミ 3-10, ソ 13-13.
  QTest::newRow("cursor before the first") << 0 << 0 << Entries{0, 0};
  QTest::newRow("cursor just after an entry") << 1 << 1 << Entries{0, 0};
  QTest::newRow("cursor in the blanks") << 2 << 2 << Entries{0, -1};
  QTest::newRow("cursor inside a long entry") << 6 << 6 << Entries{1, 1};
  QTest::newRow("selection of blanks only") << 1 << 3 << Entries{0, -1};
  QTest::newRow("selection touching two") << 0 << 4 << Entries{0, 1};
  QTest::newRow("selection backwards over all") << 14 << 0 << Entries{0, 2};
  QTest::newRow("selection cutting the last") << 9 << 14 << Entries{1, 2};
  QTest::newRow("selection ending before the last") << 9 << 13 << Entries{1, 1};
}

void CodeDocumentTest::cursorSelectsEntries() {
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(Entries, entries);
  Editor editor(u"1　　3×2　　*×2　　5"_qs);
  editor.select(anchor, position);
  QCOMPARE(editor.document.selectedEntries(), entries);
}

void CodeDocumentTest::selectEntriesSelectsExactlyTheirTokens() {
  Editor editor(u"1　　3×2\n*×2　　5　　"_qs);
  QSignalSpy selection(&editor.document, &CodeDocument::entrySelectionChanged);
  editor.document.selectEntries(1, 2);
  QCOMPARE(editor.selectedText(), u"3×2\u2029*×2　　5"_qs);
  QCOMPARE(editor.document.selectedEntries(), (Entries{1, 2}));
  QCOMPARE(selection.count(), 1);
  // Out of range: the nearest entries.
  editor.document.selectEntries(-4, 0);
  QCOMPARE(editor.selectedText(), u"1"_qs);
  editor.document.selectEntries(7, 9);
  QCOMPARE(editor.selectedText(), u"5"_qs);
}

void CodeDocumentTest::replaceIsOneUndoStepWithLastPitch() {
  Editor editor(u"1　　\n2　　*×2　　"_qs);
  QSignalSpy lastPitch(&editor.document, &CodeDocument::lastPitchFollowed);
  QSignalSpy changed(&editor.document, &CodeDocument::readingChanged);

  editor.document.replaceEntries(1, 1, {Do, Mi8});
  QCOMPARE(editor.text.toPlainText(), u"1　　\n→　　1　　3　　*×2　　"_qs);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 2);

  editor.document.replaceEntries(0, 1, {});
  QCOMPARE(editor.text.toPlainText(), u"3　　*×2　　"_qs);
  editor.document.replaceEntries(1, 0, {Re});  // after the last entry
  QCOMPARE(editor.text.toPlainText(), u"3　　*×2　　2　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 1);

  editor.document.undo();
  QCOMPARE(editor.text.toPlainText(), u"3　　*×2　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 2);
  editor.document.undo();
  editor.document.undo();
  QCOMPARE(editor.text.toPlainText(), u"1　　\n2　　*×2　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 1);
  editor.document.redo();
  QCOMPARE(editor.text.toPlainText(), u"1　　\n→　　1　　3　　*×2　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 2);
}

void CodeDocumentTest::undoKeysInTheTextBoxFollowLastPitch() {
  Editor editor(u"1　　"_qs);
  editor.text.show();
  editor.document.replaceEntries(0, 0, {Re});
  QSignalSpy lastPitch(&editor.document, &CodeDocument::lastPitchFollowed);
  QTest::keySequence(&editor.text, QKeySequence::Undo);
  QCOMPARE(editor.text.toPlainText(), u"1　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 0);
  QTest::keySequence(&editor.text, QKeySequence::Redo);
  QCOMPARE(editor.text.toPlainText(), u"2　　"_qs);
  QCOMPARE(lastPitch.takeLast().at(0).toInt(), 1);
  // Ctrl+Y too, whatever the platform's redo keys.
  QTest::keySequence(&editor.text, QKeySequence::Undo);
  QTest::keyClick(&editor.text, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(editor.text.toPlainText(), u"2　　"_qs);
}

void CodeDocumentTest::highlightsAndProblemMarks() {
  Editor editor(u"1　　3×2　　Q　　5"_qs);
  QSignalSpy highlights(&editor.document, &CodeDocument::highlightChanged);
  editor.document.setHighlight(Highlight::Sounding, 1);
  editor.document.setHighlight(Highlight::Guide, 2);
  editor.document.markProblems(editor.document.reading().problems);
  QCOMPARE(editor.marked(Amber), (QList<QPair<int, int>>{{3, 6}}));
  QCOMPARE(editor.marked(LightBlue), (QList<QPair<int, int>>{{11, 12}}));
  QCOMPARE(editor.underlined(), 1);
  QCOMPARE(highlights.count(), 2);
  QCOMPARE(editor.document.highlight(Highlight::Guide), 2);

  // An edit takes the problems away and keeps a highlight on its entry
  // while there is one; a highlight past the last entry goes.
  editor.select(0, 1);
  editor.text.insertPlainText(u"2"_qs);
  QCOMPARE(editor.underlined(), 0);
  QCOMPARE(editor.marked(Amber), (QList<QPair<int, int>>{{3, 6}}));
  editor.document.replaceEntries(2, 2, {});
  QCOMPARE(editor.document.highlight(Highlight::Sounding), 1);
  QCOMPARE(editor.document.highlight(Highlight::Guide), -1);
  QCOMPARE(highlights.takeLast().at(1).toInt(), -1);
  QVERIFY(editor.marked(LightBlue).isEmpty());
  editor.document.setHighlight(Highlight::Sounding, 9);
  QCOMPARE(editor.document.highlight(Highlight::Sounding), -1);
  QVERIFY(editor.text.extraSelections().isEmpty());
}

void CodeDocumentTest::soundingEntryStaysInSight() {
  // One entry a line, far more lines than the box shows.
  QString code;
  for (int i = 0; i < 200; ++i) code += u"1　　\n"_qs;
  Editor editor(code);
  editor.text.resize(200, 100);
  editor.text.show();
  QVERIFY(QTest::qWaitForWindowExposed(&editor.text));
  const int cursorAt = editor.text.textCursor().position();
  auto inSight = [&](int entry) {
    QTextCursor at(editor.text.document());
    at.setPosition(static_cast<int>(editor.document.reading().entries[static_cast<std::size_t>(entry)].range.first));
    const QRect shown = editor.text.cursorRect(at);
    return shown.top() >= 0 && shown.bottom() <= editor.text.viewport()->height();
  };
  for (const int entry : {150, 199, 3}) {
    editor.document.setHighlight(Highlight::Sounding, entry);
    QVERIFY2(inSight(entry), qPrintable(QString::number(entry)));
  }
  // The text cursor stays where the user left it; the guide does not scroll.
  QCOMPARE(editor.text.textCursor().position(), cursorAt);
  const int scrolled = editor.text.verticalScrollBar()->value();
  editor.document.setHighlight(Highlight::Guide, 180);
  QCOMPARE(editor.text.verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(CodeDocumentTest)
#include "code_document_test.moc"
