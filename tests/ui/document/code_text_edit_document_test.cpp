// The text box showing the code document: its typing and its undo keys
// are the document's edits and steps, and it keeps the sounding entry in
// sight.
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "code_document.h"
#include "code_text_edit.h"

using tonarik::CodeDocument;

namespace {

struct Shown {
  CodeDocument document;
  tonarik::CodeTextEdit text;

  explicit Shown(const QString& code) {
    text.showDocument(document);
    document.edit({}, [&](CodeDocument::Edit& edit) { edit.replaceAll(code); });
    document.textDocument().clearUndoRedoStacks();
  }
};

}  // namespace

class TextBoxOfTheDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void undoKeysAndTypingAreTheDocuments();
  void soundingEntryStaysInSight();
};

void TextBoxOfTheDocumentTest::undoKeysAndTypingAreTheDocuments() {
  Shown box(u"1　　"_qs);
  box.text.show();
  QSignalSpy changes(&box.document, &CodeDocument::changed);
  box.text.moveCursor(QTextCursor::End);
  // Typed one after another: one step, named as typing, LastPitch kept.
  QTest::keyClicks(&box.text, "2  3");
  QCOMPARE(changes.count(), 4);
  QCOMPARE(box.document.undoName(), u"入力"_qs);
  QCOMPARE(box.document.lastPitch(), 0);
  QTest::keySequence(&box.text, QKeySequence::Undo);
  QCOMPARE(box.text.toPlainText(), u"1　　"_qs);
  QCOMPARE(box.document.redoName(), u"入力"_qs);
  // The moves are no edits.
  changes.clear();
  QTest::keyClick(&box.text, Qt::Key_Left);
  QTest::keyClick(&box.text, Qt::Key_Home, Qt::ShiftModifier);
  QCOMPARE(changes.count(), 0);
  box.document.edit(u"半音上げる"_qs, [](CodeDocument::Edit& edit) { edit.replaceEntries(0, 0, {{1, 0, 0, 0}}); });
  QTest::keySequence(&box.text, QKeySequence::Undo);
  QCOMPARE(box.text.toPlainText(), u"1　　"_qs);
  QCOMPARE(box.document.lastPitch(), 0);
  QTest::keySequence(&box.text, QKeySequence::Redo);
  QCOMPARE(box.text.toPlainText(), u"2　　"_qs);
  QCOMPARE(box.document.lastPitch(), 1);
  // Ctrl+Y too, whatever the platform's redo keys.
  QTest::keySequence(&box.text, QKeySequence::Undo);
  QTest::keyClick(&box.text, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(box.text.toPlainText(), u"2　　"_qs);
}

void TextBoxOfTheDocumentTest::soundingEntryStaysInSight() {
  // One entry a line, far more lines than the box shows.
  QString code;
  for (int i = 0; i < 200; ++i) code += u"1　　\n"_qs;
  Shown box(code);
  box.text.resize(200, 100);
  box.text.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box.text));
  const int cursorAt = box.text.textCursor().position();
  auto inSight = [&](int entry) {
    QTextCursor at(box.text.document());
    at.setPosition(static_cast<int>(box.document.reading().entries[static_cast<std::size_t>(entry)].range.first));
    const QRect shown = box.text.cursorRect(at);
    return shown.top() >= 0 && shown.bottom() <= box.text.viewport()->height();
  };
  for (const int entry : {150, 199, 3}) {
    box.document.setHighlight(CodeDocument::Highlight::Sounding, entry);
    QVERIFY2(inSight(entry), qPrintable(QString::number(entry)));
  }
  // The text cursor stays where the user left it; the guide does not scroll.
  QCOMPARE(box.text.textCursor().position(), cursorAt);
  const int scrolled = box.text.verticalScrollBar()->value();
  box.document.setHighlight(CodeDocument::Highlight::Guide, 180);
  QCOMPARE(box.text.verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(TextBoxOfTheDocumentTest)
#include "code_text_edit_document_test.moc"
