// Text1's long lines held as paragraphs of bounded length: edits at the soft
// joins give the code text to the character and undo as one step, a long
// one-line code saved and opened again is the same byte for byte, and marks
// and selections stand on the code's own entries past the joins.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <random>

#include "code_document.h"
#include "code_file.h"
#include "code_paragraphs.h"
#include "code_reader.h"
#include "code_text_edit.h"
#include "main_window.h"
#include "note_composer.h"
#include "recording_services.h"
#include "widget_lookup.h"

using tonarik::CodeDocument;
using tonarik::CodeParagraphs;
using tonarik::ParagraphMaxCharacters;

namespace {

// `notes` notes on one line, as the enter button composes them: every
// pitch, length, semitone and register, so separators and rests occur.
QString LongCode(int notes) {
  std::u16string text;
  std::int32_t lastPitch = tonarik::NoLastPitch;
  for (int i = 0; i < notes; ++i) {
    const auto choice =
        tonarik::NoteChoiceFromIndexes(static_cast<std::int16_t>((i / 2) % 8), static_cast<std::int16_t>(i % 2),
                                       static_cast<std::int16_t>(i % 3), static_cast<std::int16_t>(i % 8));
    const auto entry = tonarik::ComposeNote(choice, tonarik::AutoResetOn, text.empty(), lastPitch);
    for (const auto& piece : entry.pieces) text += piece;
    lastPitch = entry.lastPitch;
  }
  return QString::fromStdU16String(text);
}

// Whether every paragraph of `document` keeps within the bound.
bool Bounded(const QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (block.length() - 1 > ParagraphMaxCharacters) return false;
  return true;
}

// The same word deletion (Ctrl with `key`) at code offset `offset` of
// `code` held as one line in a bare text box: what a join must not change.
QString OneLineEdit(const QString& code, int offset, Qt::Key key) {
  QPlainTextEdit line;
  line.setPlainText(code);
  QTextCursor cursor(line.document());
  cursor.setPosition(offset);
  line.setTextCursor(cursor);
  QTest::keyClick(&line, key, Qt::ControlModifier);
  return line.document()->toRawText();
}

// The code text box alone, holding `code` as opening a file holds it.
struct Box {
  CodeDocument document;
  tonarik::CodeTextEdit text;
  CodeParagraphs& paragraphs = CodeParagraphs::of(document.textDocument());

  explicit Box(const QString& code) {
    text.showDocument(document);
    document.edit({}, [&](CodeDocument::Edit& edit) { edit.replaceAll(code); });
    text.document()->clearUndoRedoStacks();
  }
  void append(const QString& code) {
    document.edit({}, [&](CodeDocument::Edit& edit) { edit.append(code); });
  }
  // The n-th paragraph that continues the one before it.
  QTextBlock continuing(int n) const {
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next())
      if (CodeParagraphs::continues(block) && n-- == 0) return block;
    return {};
  }
  void putCursor(int anchor, int position) {
    QTextCursor cursor(text.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
  }
  QString selectedCode() const {
    return paragraphs.codeText(text.textCursor().selectionStart(), text.textCursor().selectionEnd());
  }
};

}  // namespace

class CodeTextEditTest : public QObject {
  Q_OBJECT

 private slots:
  void editsAtSoftJoins();
  void readingAfterEditsAtTheEndIsTheWholeTextsReading();
  void randomEditsKeepTheCodeTextAndItsReading();
  void marksAndSelectionsStandOnTheCodeEntries();
  void longLineSavedAndOpenedByteForByte();
};

// Each edit on a long line held in pieces: the code text as the same edit
// of one line would leave it, the pieces still within the bound, and one
// undo and one redo step.
void CodeTextEditTest::editsAtSoftJoins() {
  const QString code = LongCode(1500);
  const QString pasted = LongCode(800) + u'\n' + LongCode(10);
  struct Edit {
    const char* name;
    // Acts on the box whose first soft join is at code offset `join`.
    std::function<void(Box&, int join)> act;
    std::function<QString(QString, int join)> expected;
  };
  auto key = [](Qt::Key k) { return [k](Box& box, int) { QTest::keyClick(&box.text, k); }; };
  const Edit edits[] = {
      {"backspace at the start of a continuing paragraph",
       [&](Box& box, int join) {
         box.putCursor(join + 1, join + 1);
         key(Qt::Key_Backspace)(box, join);
       },
       [](QString c, int join) { return c.remove(join - 1, 1); }},
      {"delete at the end of a continued paragraph",
       [&](Box& box, int join) {
         box.putCursor(join, join);
         key(Qt::Key_Delete)(box, join);
       },
       [](QString c, int join) { return c.remove(join, 1); }},
      {"ctrl+backspace at the start of a continuing paragraph",
       [&](Box& box, int join) {
         box.putCursor(join + 1, join + 1);
         QTest::keyClick(&box.text, Qt::Key_Backspace, Qt::ControlModifier);
       },
       [](QString c, int join) { return OneLineEdit(c, join, Qt::Key_Backspace); }},
      {"ctrl+delete at the end of a continued paragraph",
       [&](Box& box, int join) {
         box.putCursor(join, join);
         QTest::keyClick(&box.text, Qt::Key_Delete, Qt::ControlModifier);
       },
       [](QString c, int join) { return OneLineEdit(c, join, Qt::Key_Delete); }},
      {"enter at the start of a continuing paragraph",
       [&](Box& box, int join) {
         box.putCursor(join + 1, join + 1);
         key(Qt::Key_Return)(box, join);
       },
       [](QString c, int join) { return c.insert(join, QChar::ParagraphSeparator); }},
      {"enter at the end of a continued paragraph",
       [&](Box& box, int join) {
         box.putCursor(join, join);
         key(Qt::Key_Return)(box, join);
       },
       [](QString c, int join) { return c.insert(join, QChar::ParagraphSeparator); }},
      {"enter inside a continuing paragraph",
       [&](Box& box, int join) {
         box.putCursor(join + 6, join + 6);
         key(Qt::Key_Return)(box, join);
       },
       [](QString c, int join) { return c.insert(join + 5, QChar::ParagraphSeparator); }},
      {"a selection across a join deleted",
       [&](Box& box, int join) {
         box.putCursor(join - 3, join + 4);
         key(Qt::Key_Delete)(box, join);
       },
       [](QString c, int join) { return c.remove(join - 3, 6); }},
      {"a character typed at a join",
       [&](Box& box, int join) {
         box.putCursor(join + 1, join + 1);
         QTest::keyClick(&box.text, Qt::Key_A);
       },
       [](QString c, int join) { return c.insert(join, u'a'); }},
      {"a long text with a line break pasted after a join",
       [&](Box& box, int join) {
         box.putCursor(join + 6, join + 6);
         QGuiApplication::clipboard()->setText(pasted);
         box.text.paste();
       },
       [&](QString c, int join) {
         return c.insert(join + 5, QString(pasted).replace(u'\n', QChar::ParagraphSeparator));
       }},
      {"a selection over a join copied and pasted at the end",
       [&](Box& box, int join) {
         box.putCursor(join - 3, join + 4);
         box.text.copy();
         box.text.moveCursor(QTextCursor::End);
         box.text.paste();
       },
       [](QString c, int join) { return c + c.mid(join - 3, 6); }},
      {"pieces appended past the bound", [&](Box& box, int) { box.append(LongCode(600)); },
       [](QString c, int) { return c + LongCode(600); }},
  };
  for (const Edit& edit : edits) {
    Box box(code);
    QVERIFY2(box.text.document()->blockCount() > 2, edit.name);
    const int join = box.continuing(0).position() - 1;  // no join before it: a code offset too
    edit.act(box, join);
    const QString expected = edit.expected(code, join);
    QVERIFY2(box.document.codeText() == expected, edit.name);
    QVERIFY2(Bounded(*box.text.document()), edit.name);
    box.document.undo();
    QVERIFY2(box.document.codeText() == code, edit.name);
    box.document.redo();
    QVERIFY2(box.document.codeText() == expected, edit.name);
  }
}

// The reading after an edit at the end is read again from the entry before
// the last; after every step of a sequence it must be the reading of the
// whole text, problems and ranges included.
void CodeTextEditTest::readingAfterEditsAtTheEndIsTheWholeTextsReading() {
  auto press = [](int pitch, int length) {
    return [=](Box& box) {
      const auto entry = tonarik::ComposeNote(
          tonarik::NoteChoiceFromIndexes(static_cast<std::int16_t>(pitch), 0, 0, static_cast<std::int16_t>(length)),
          tonarik::AutoResetOn, box.text.document()->isEmpty(),
          box.document.reading().entries.empty() ? tonarik::NoLastPitch
                                                 : box.document.reading().entries.back().note.pitchIndex);
      QString code;
      for (const auto& piece : entry.pieces) code += QString::fromStdU16String(piece);
      box.append(code);
    };
  };
  auto type = [](const QString& keys) {
    return [=](Box& box) {
      box.text.moveCursor(QTextCursor::End);
      // Key by key, as typed: QTest's own clicks take ASCII only.
      for (const QChar c : keys) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box.text, &key);
      }
    };
  };
  auto typeOverLast = [=](const QString& keys) {
    return [=](Box& box) {
      box.text.moveCursor(QTextCursor::End);
      box.text.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
      for (const QChar c : keys) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box.text, &key);
      }
    };
  };
  auto keys = [](Qt::Key key, int times) {
    return [=](Box& box) {
      box.text.moveCursor(QTextCursor::End);
      for (int i = 0; i < times; ++i) QTest::keyClick(&box.text, key);
    };
  };
  struct Step {
    const char* name;
    std::function<void(Box&)> act;
  };
  const Step steps[] = {
      {"a press", press(4, 2)},
      {"the same pitch pressed again", press(4, 3)},
      {"a rest pressed", press(7, 1)},
      {"the last pitch typed again without an arrow", type(u"0"_qs)},
      {"its length typed", type(u"*\u00d73"_qs)},
      {"a second length typed", type(u"\u3000*"_qs)},
      {"backspace over it", keys(Qt::Key_Backspace, 2)},
      {"backspace over the last entry", keys(Qt::Key_Backspace, 4)},
      {"a stray word typed and taken back", type(u"ab"_qs)},
      {"and taken back", keys(Qt::Key_Backspace, 2)},
      {"a line break", keys(Qt::Key_Return, 1)},
      {"and a note", type(u"1\u3000\u3000*"_qs)},
      {"a press after it", press(2, 4)},
      {"two pitches typed without lengths", type(u"\u30001\u30002"_qs)},
      {"the last pitch typed over with a length: the entry before takes it", typeOverLast(u"*"_qs)},
      {"a character deleted in the middle",
       [](Box& box) {
         box.putCursor(40, 40);
         QTest::keyClick(&box.text, Qt::Key_Delete);
       }},
      {"undone", [](Box& box) { box.document.undo(); }},
      {"a press", press(1, 1)},
  };
  for (const QString& code : {LongCode(1500), LongCode(3)}) {
    Box box(code);
    for (const Step& step : steps) {
      step.act(box);
      const QString text = box.document.codeText();
      const QStringView view(text);
      const auto whole = tonarik::ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
      QVERIFY2(box.document.reading() == whole, step.name);
    }
  }
}

// Edits at random places and keys of the code, from a fixed random start
// value: after each, the code text is the one the paragraphs spell (walked
// block by block, apart from the joins' record) and the reading is that of
// the whole text.
void CodeTextEditTest::randomEditsKeepTheCodeTextAndItsReading() {
  auto spelled = [](const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block != document.begin() && !CodeParagraphs::continues(block)) text += QChar::ParagraphSeparator;
      text += block.text();
    }
    return text;
  };
  const QString keys = u"01234567*\u00d7\u2192\u3000 x2"_qs;
  Box box(LongCode(1200));
  std::mt19937 random(20);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(n, 1))); };
  for (int step = 0; step < 400; ++step) {
    const int end = box.text.document()->characterCount() - 1;
    const int kind = below(8);
    // Most edits at the end, where the reading is read again from there.
    const int at = kind < 5 ? end : below(end + 1);
    box.putCursor(at, at);
    if (kind == 7) {
      below(2) ? box.document.undo() : box.document.redo();
    } else if (kind == 6) {
      QTest::keyClick(&box.text, Qt::Key_Return);
    } else if (kind == 4 || kind == 5) {
      QTest::keyClick(&box.text, kind == 4 ? Qt::Key_Backspace : Qt::Key_Delete);
    } else {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(keys[below(keys.size())]));
      QApplication::sendEvent(&box.text, &key);
    }
    const QString code = spelled(*box.text.document());
    QCOMPARE(box.document.codeText(), code);
    const QStringView view(code);
    QVERIFY(box.document.reading() ==
            tonarik::ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size()))));
  }
}

void CodeTextEditTest::marksAndSelectionsStandOnTheCodeEntries() {
  const QString code = LongCode(2000);
  Box box(code);
  const auto& entries = box.document.reading().entries;
  const QStringView view(code);
  const auto plain = tonarik::ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
  QCOMPARE(entries.size(), plain.entries.size());
  QVERIFY(box.continuing(2).isValid());
  // The last entry stands three joins and more on.
  const int last = static_cast<int>(entries.size()) - 1;
  const auto range = entries.back().range;
  QCOMPARE(range.first, plain.entries.back().range.first);
  const QString entryText =
      code.mid(static_cast<qsizetype>(range.first), static_cast<qsizetype>(range.last - range.first + 1));

  box.document.selectEntries(last, last);
  QCOMPARE(box.selectedCode(), entryText);
  QCOMPARE(box.document.selectedEntries(), std::make_pair(last, last));

  box.document.setHighlight(CodeDocument::Highlight::Sounding, last);
  const auto marks = box.text.extraSelections();
  QCOMPARE(marks.size(), 1);
  QCOMPARE(box.paragraphs.codeText(marks[0].cursor.selectionStart(), marks[0].cursor.selectionEnd()), entryText);

  // An entry just after the first join, found by a click's cursor position.
  const int afterJoin = box.continuing(0).position() + 1;
  box.putCursor(afterJoin, afterJoin);
  const auto [first, lastTouched] = box.document.selectedEntries();
  QVERIFY(first >= 0 && first <= lastTouched);
  const std::size_t offset = box.paragraphs.codeOffset(afterJoin);
  QVERIFY(entries[static_cast<std::size_t>(first)].range.first <= offset);
  QVERIFY(entries[static_cast<std::size_t>(lastTouched)].range.last + 1 >= offset);
}

void CodeTextEditTest::longLineSavedAndOpenedByteForByte() {
  QTemporaryDir folder;
  const QString code = LongCode(6000);
  const auto bytes = tonarik::CodeFileBytes(code.toStdU16String());
  QVERIFY(bytes.has_value());
  const QString path = folder.filePath(u"long.txt"_qs);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes->data(), static_cast<qint64>(bytes->size()));
  file.close();

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  tonarik::MainWindow window(shell, files);
  auto& text = tonarik::testing::ControlNamed<QPlainTextEdit>(window, "Text1");
  files.openAnswer = tonarik::ChosenFile{path, 0};
  tonarik::testing::ControlNamed<QAction>(window, "Opn").trigger();
  QVERIFY(text.document()->blockCount() > 2);
  QVERIFY(Bounded(*text.document()));
  QCOMPARE(window.codeDocument().codeText(), code);

  files.dialogAnswer = folder.filePath(u"saved.txt"_qs);
  tonarik::testing::ControlNamed<QAction>(window, "Sve").trigger();
  QCOMPARE(files.writes.size(), 1);
  QCOMPARE(files.writes[0].second, QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));

  // A press at the end goes into the last piece, and one undo takes it away.
  tonarik::testing::ControlNamed<QListWidget>(window, "List1").setCurrentRow(4);
  tonarik::testing::ControlNamed<QListWidget>(window, "List2").setCurrentRow(2);
  tonarik::testing::ControlNamed<QPushButton>(window, "Command1").click();
  QVERIFY(window.codeDocument().codeText().startsWith(code));
  QVERIFY(window.codeDocument().codeText().size() > code.size());
  tonarik::testing::ControlNamed<QAction>(window, "Und").trigger();
  QCOMPARE(window.codeDocument().codeText(), code);
}

QTEST_MAIN(CodeTextEditTest)
#include "code_text_edit_test.moc"
