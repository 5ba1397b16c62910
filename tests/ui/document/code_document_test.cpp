// The code document alone, with no window and no text box: edits, undo and
// redo checked against the code text, the change notices and the marks;
// the entries the cursor touches; LastPitch; the undo steps' names.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "code_document.h"
#include "note_composer.h"

using tonarik::CodeChange;
using tonarik::CodeDocument;
using tonarik::CodeNote;
using tonarik::CodeReading;
using tonarik::ProblemListLength;
using tonarik::ProblemListText;
using tonarik::ReadCode;
using Highlight = tonarik::CodeDocument::Highlight;
using Entries = std::pair<int, int>;

Q_DECLARE_METATYPE(Entries)

namespace {

constexpr CodeNote Do{0, 0, 0, 0}, Re{1, 0, 0, 0}, Mi8{2, 0, 0, 2};

struct Doc {
  CodeDocument document;
  QList<CodeChange> changes;

  explicit Doc(const QString& code) {
    document.edit({}, [&](CodeDocument::Edit& edit) { edit.replaceAll(code); });
    document.textDocument().clearUndoRedoStacks();
    QObject::connect(&document, &CodeDocument::changed, [this](const CodeChange& change) { changes.append(change); });
  }
  QString text() const { return document.textDocument().toPlainText(); }
  void select(int anchor, int position) {
    QTextCursor cursor(&document.textDocument());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    document.setCursor(cursor);
  }
  QString selectedText() const { return document.cursor().selectedText(); }
  // Whether the reading kept up edit by edit is the whole text's.
  bool readingIsTheWholeTexts() const {
    const QString code = document.codeText();
    const QStringView view(code);
    return document.reading() ==
           tonarik::ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
  }
  // The stretches the marks give `colour` as background.
  QList<QPair<int, int>> marked(const QColor& colour) const {
    QList<QPair<int, int>> spans;
    for (const auto& mark : document.marks())
      if (mark.format.background().style() != Qt::NoBrush && mark.format.background().color() == colour)
        spans.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    return spans;
  }
  int underlined() const {
    int count = 0;
    for (const auto& mark : document.marks()) count += mark.format.underlineStyle() == QTextCharFormat::WaveUnderline;
    return count;
  }
};

const QColor Amber = CodeDocument::highlightColour(Highlight::Sounding);
const QColor LightBlue = CodeDocument::highlightColour(Highlight::Guide);

// The change notice without its revision.
CodeChange Notice(int first, int before, int after) { return {first, before, after, 0}; }
CodeChange WithoutRevision(CodeChange change) {
  change.revision = 0;
  return change;
}

}  // namespace

class CodeDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void editsUndoAndRedo();
  void cursorSelectsEntries_data();
  void cursorSelectsEntries();
  void selectEntriesSelectsExactlyTheirTokens();
  void anEditsSelectionIsNoPointing();
  void lastPitchFollowsTheEdits();
  void undoStepsHaveTheirEditsNames();
  void highlightsAndProblemMarks();
  void problemListStopsAtItsLength();
};

void CodeDocumentTest::editsUndoAndRedo() {
  // Each edit on a text with the guide on entry `guide` and the cursor at
  // `cursor`: the text after it, the entries it replaced, where the guide
  // and the cursor's entries went; undo gives the text back with the
  // reverse notice, redo the edit again.
  struct Case {
    const char* name;
    QString start;
    std::function<void(CodeDocument::Edit&, CodeDocument&)> edit;
    QString after;
    CodeChange notice;
    int guide;
    int guideAfter;
    int cursor;
    Entries selectedAfter;
  };
  const Case cases[] = {
      {"a middle entry replaced",
       u"1　　2　　1　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(1, 1, {Mi8}); },
       u"1　　3　　*×2　　1　　"_qs,
       Notice(1, 1, 1),
       2,
       2,
       0,
       {0, 0}},
      {"an entry inserted before the first",
       u"2　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(0, -1, {Do}); },
       u"1　　2　　"_qs,
       Notice(0, 0, 1),
       0,
       1,
       1,
       {1, 1}},
      {"the middle deleted, the guide on it goes to the next",
       u"1　　2　　3　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(1, 1, {}); },
       u"1　　3　　"_qs,
       Notice(1, 1, 0),
       1,
       1,
       7,
       {1, 1}},
      {"a repeat gains its arrow",
       u"1　　2　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(1, 1, {Do}); },
       u"1　　→　　1　　"_qs,
       Notice(1, 1, 1),
       0,
       0,
       0,
       {0, 0}},
      {"a repeat loses its arrow: the entry after only moves",
       u"1　　→　　1　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(0, 0, {Re}); },
       u"2　　1　　"_qs,
       Notice(0, 1, 1),
       1,
       1,
       7,
       {1, 1}},
      {"appended at the end",
       u"1　　"_qs,
       [](auto& edit, auto&) { edit.append(u"2　　*×2　　"_qs); },
       u"1　　2　　*×2　　"_qs,
       Notice(1, 0, 1),
       0,
       0,
       0,
       {0, 0}},
      {"typed through a cursor of its own",
       u"1　　\n2　　"_qs,
       [](auto& edit, auto& document) {
         edit.beginCursorWrites();
         QTextCursor cursor(&document.textDocument());
         cursor.setPosition(4);
         cursor.insertText(u"5　　"_qs);
       },
       u"1　　\n5　　2　　"_qs,
       Notice(1, 0, 1),
       1,
       2,
       4,
       {2, 2}},
      {"a length typed takes the entry before",
       u"1　　2　　"_qs,
       [](auto& edit, auto& document) {
         edit.beginCursorWrites();
         QTextCursor(&document.textDocument()).insertText(u"3"_qs);
         QTextCursor end(&document.textDocument());
         end.movePosition(QTextCursor::End);
         end.insertText(u"*"_qs);
       },
       u"31　　2　　*"_qs,
       Notice(0, 2, 3),
       1,
       1,
       6,
       {2, 2}},
      {"the whole text replaced",
       u"1　　2　　"_qs,
       [](auto& edit, auto&) { edit.replaceAll(u"3　　"_qs); },
       u"3　　"_qs,
       Notice(0, 2, 1),
       1,
       0,
       0,
       {0, -1}},
      {"an edit before a problem: read whole",
       u"1　　Q　　2　　"_qs,
       [](auto& edit, auto&) { edit.replaceEntries(0, 0, {Mi8}); },
       u"3　　*×2　　Q　　2　　"_qs,
       Notice(0, 1, 1),
       1,
       1,
       7,
       {1, 1}},
  };
  for (const Case& c : cases) {
    Doc doc(c.start);
    const QString startCode = doc.document.codeText();
    doc.document.setHighlight(Highlight::Guide, c.guide);
    doc.select(c.cursor, c.cursor);
    const auto revision = doc.document.revision();
    doc.document.edit(u"編集"_qs, [&](CodeDocument::Edit& edit) { c.edit(edit, doc.document); });
    QVERIFY2(doc.text() == c.after, c.name);
    QCOMPARE(doc.changes.size(), 1);
    QVERIFY2(WithoutRevision(doc.changes.back()) == c.notice, c.name);
    QCOMPARE(doc.changes.back().revision, revision + 1);
    QVERIFY2(doc.readingIsTheWholeTexts(), c.name);
    QVERIFY2(doc.document.highlight(Highlight::Guide) == c.guideAfter, c.name);
    QVERIFY2(doc.document.selectedEntries() == c.selectedAfter, c.name);

    doc.document.undo();
    QVERIFY2(doc.document.codeText() == startCode, c.name);
    QVERIFY2(WithoutRevision(doc.changes.back()) ==
                 Notice(c.notice.firstEntry, c.notice.entriesAfter, c.notice.entriesBefore),
             c.name);
    QVERIFY2(doc.readingIsTheWholeTexts(), c.name);
    doc.document.redo();
    QVERIFY2(doc.text() == c.after, c.name);
    QVERIFY2(WithoutRevision(doc.changes.back()) == c.notice, c.name);
    QCOMPARE(doc.changes.back().revision, revision + 3);
  }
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
  Doc doc(u"1　　3×2　　*×2　　5"_qs);
  doc.select(anchor, position);
  QCOMPARE(doc.document.selectedEntries(), entries);
}

void CodeDocumentTest::selectEntriesSelectsExactlyTheirTokens() {
  Doc doc(u"1　　3×2\n*×2　　5　　"_qs);
  QSignalSpy selection(&doc.document, &CodeDocument::entrySelectionChanged);
  QSignalSpy placed(&doc.document, &CodeDocument::cursorPlaced);
  doc.document.selectEntries(1, 2);
  QCOMPARE(doc.selectedText(), u"3×2\u2029*×2　　5"_qs);
  QCOMPARE(doc.document.selectedEntries(), (Entries{1, 2}));
  QCOMPARE(selection.count(), 1);
  QCOMPARE(placed.count(), 1);
  // Out of range: the nearest entries.
  doc.document.selectEntries(-4, 0);
  QCOMPARE(doc.selectedText(), u"1"_qs);
  doc.document.selectEntries(7, 9);
  QCOMPARE(doc.selectedText(), u"5"_qs);
}

void CodeDocumentTest::anEditsSelectionIsNoPointing() {
  // The guide follows where the user points, not where an edit leaves the cursor.
  Doc doc(u"1　　2　　3　　"_qs);
  QSignalSpy pointed(&doc.document, &CodeDocument::entriesPointed);
  QSignalSpy selection(&doc.document, &CodeDocument::entrySelectionChanged);
  doc.select(3, 3);
  QCOMPARE(pointed.count(), 1);
  doc.document.edit(u"半音上げる"_qs, [](CodeDocument::Edit& edit) {
    edit.replaceEntries(2, 2, {Re});
    edit.selectEntries(2, 2);
  });
  QCOMPARE(doc.document.selectedEntries(), (Entries{2, 2}));
  QCOMPARE(selection.count(), 2);
  QCOMPARE(pointed.count(), 1);
  doc.document.selectEntries(0, 0);
  QCOMPARE(pointed.count(), 2);
}

void CodeDocumentTest::lastPitchFollowsTheEdits() {
  Doc doc(u"1　　2　　"_qs);
  QCOMPARE(doc.document.lastPitch(), 1);  // the whole text replaced: its last entry
  auto type = [&](int at, const QString& text) {
    doc.document.edit(u"入力"_qs, [&](CodeDocument::Edit& edit) {
      edit.beginCursorWrites();
      QTextCursor cursor(&doc.document.textDocument());
      cursor.setPosition(at);
      cursor.insertText(text);
    });
  };
  // Typing keeps it, even where the last entry changes.
  type(6, u"5　　"_qs);
  QCOMPARE(doc.document.lastPitch(), 1);
  // A press says its own.
  doc.document.edit(u"音符の追加"_qs, [](CodeDocument::Edit& edit) {
    edit.append(u"1　　"_qs);
    edit.setLastPitch(0);
  });
  QCOMPARE(doc.document.lastPitch(), 0);
  // An entry edit and undo and redo take the last entry's.
  doc.document.edit(u"削除"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(3, 3, {}); });
  QCOMPARE(doc.document.lastPitch(), 4);
  doc.document.undo();
  QCOMPARE(doc.document.lastPitch(), 0);
  // An emptied text: 8; blanks left are text, and keep it.
  doc.document.edit(u"入力"_qs, [](CodeDocument::Edit& edit) { edit.replaceAll(u"　"_qs); });
  QCOMPARE(doc.document.lastPitch(), tonarik::NoLastPitch);
  doc.document.undo();
  type(0, u"　"_qs);
  doc.document.edit(u"入力"_qs, [&](CodeDocument::Edit& edit) {
    edit.beginCursorWrites();
    QTextCursor all(&doc.document.textDocument());
    all.select(QTextCursor::Document);
    all.insertText(u"　"_qs);
  });
  QCOMPARE(doc.document.lastPitch(), 0);
  doc.document.edit(u"入力"_qs, [&](CodeDocument::Edit& edit) {
    edit.beginCursorWrites();
    QTextCursor all(&doc.document.textDocument());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
  });
  QCOMPARE(doc.document.lastPitch(), tonarik::NoLastPitch);
}

void CodeDocumentTest::undoStepsHaveTheirEditsNames() {
  Doc doc(u"1　　"_qs);
  QCOMPARE(doc.document.undoName(), QString());
  doc.document.edit(u"音符の追加"_qs, [](CodeDocument::Edit& edit) { edit.append(u"2　　"_qs); });
  doc.document.edit(u"半音上げる"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(0, 0, {Re}); });
  // An edit that changes nothing is no step.
  doc.document.edit(u"何もしない"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(5, 4, {}); });
  QCOMPARE(doc.document.undoName(), u"半音上げる"_qs);
  QCOMPARE(doc.document.redoName(), QString());
  doc.document.undo();
  QCOMPARE(doc.document.undoName(), u"音符の追加"_qs);
  QCOMPARE(doc.document.redoName(), u"半音上げる"_qs);
  // A new step drops the steps to redo.
  doc.document.edit(u"削除"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(1, 1, {}); });
  QCOMPARE(doc.document.undoName(), u"削除"_qs);
  QCOMPARE(doc.document.redoName(), QString());
  QCOMPARE(doc.text(), u"1　　"_qs);
}

void CodeDocumentTest::highlightsAndProblemMarks() {
  Doc doc(u"1　　3×2　　Q　　5"_qs);
  QSignalSpy highlights(&doc.document, &CodeDocument::highlightChanged);
  doc.document.setHighlight(Highlight::Sounding, 1);
  doc.document.setHighlight(Highlight::Guide, 2);
  doc.document.markProblems(doc.document.reading().problems);
  QCOMPARE(doc.marked(Amber), (QList<QPair<int, int>>{{3, 6}}));
  QCOMPARE(doc.marked(LightBlue), (QList<QPair<int, int>>{{11, 12}}));
  QCOMPARE(doc.underlined(), 1);
  QCOMPARE(highlights.count(), 2);

  // An edit takes the problems away; the highlights move with their entries.
  doc.document.edit(u"入力"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(0, -1, {Re}); });
  QCOMPARE(doc.text(), u"2　　1　　3×2　　Q　　5"_qs);
  QCOMPARE(doc.underlined(), 0);
  QCOMPARE(doc.marked(Amber), (QList<QPair<int, int>>{{6, 9}}));
  QCOMPARE(doc.document.highlight(Highlight::Guide), 3);
  QCOMPARE(highlights.takeLast(), (QList<QVariant>{QVariant::fromValue(Highlight::Guide), 3}));
  // The last entry deleted: the guide goes to the one before.
  doc.document.edit(u"削除"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(3, 3, {}); });
  QCOMPARE(doc.document.highlight(Highlight::Guide), 2);
  QCOMPARE(doc.document.highlight(Highlight::Sounding), 2);
  doc.document.setHighlight(Highlight::Sounding, 9);
  QCOMPARE(doc.document.highlight(Highlight::Sounding), -1);
  doc.document.setHighlight(Highlight::Guide, -1);
  QVERIFY(doc.document.marks().isEmpty());
}

void CodeDocumentTest::problemListStopsAtItsLength() {
  // "1" n + 1 times is n problems (each 1 after the one before). The list
  // has a line for each up to its length, then one for the rest.
  const struct {
    std::size_t problems;
    qsizetype lines;
    QString last;
  } cases[] = {
      {ProblemListLength, qsizetype{ProblemListLength}, u"1行1001列: 同じキーが続くときは間に→を入れてください"_qs},
      {ProblemListLength + 2, qsizetype{ProblemListLength} + 1, u"ほか 2 件"_qs},
  };
  for (const auto& c : cases) {
    const CodeReading reading = ReadCode(std::u16string(c.problems + 1, u'1'));
    QCOMPARE(reading.problems.size(), c.problems);
    const QStringList lines = ProblemListText(reading.problems).split(u'\n');
    QCOMPARE(lines.size(), c.lines);
    QCOMPARE(lines.front(), u"1行2列: 同じキーが続くときは間に→を入れてください"_qs);
    QCOMPARE(lines.back(), c.last);
  }
  // An open keeps only the first problems and their count.
  const CodeReading three = ReadCode(u"1111");
  const QStringList lines = ProblemListText(three.problems, 5).split(u'\n');
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines.back(), u"ほか 2 件"_qs);
}

QTEST_MAIN(CodeDocumentTest)
#include "code_document_test.moc"
