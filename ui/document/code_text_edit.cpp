// Text1: a plain text box whose long lines are held as paragraphs of bounded length.
#include "code_text_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "code_paragraphs.h"

namespace tonarik {
namespace {

// The text of a selection as the clipboard carries it from a plain text
// box: line breaks as LF, no-break spaces as plain ones.
QString ClipboardText(QString code) {
  code.replace(QChar::ParagraphSeparator, u'\n');
  code.replace(QChar::LineSeparator, u'\n');
  code.replace(QChar::Nbsp, u' ');
  return code;
}

// An emptied piece of a long line goes, so that no empty line shows
// between its neighbours; the code text stays as it is.
void DropEmptyPiece(const QTextBlock& block) {
  if (block.length() != 1) return;
  QTextCursor separator(block);
  if (CodeParagraphs::continues(block)) {
    separator.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
  } else if (block.next().isValid() && CodeParagraphs::continues(block.next())) {
    // Its follower takes its place and its format: the start of the line.
    separator.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  } else {
    return;
  }
  separator.removeSelectedText();
}

}  // namespace

CodeTextEdit::CodeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void CodeTextEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if ((backspace && deleteAcrossJoin(true)) || (event->matches(QKeySequence::Delete) && deleteAcrossJoin(false)) ||
        (event->matches(QKeySequence::InsertParagraphSeparator) && breakLineAtJoin())) {
      event->accept();
      return;
    }
  }
  if (!isReadOnly() && event->matches(QKeySequence::DeleteStartOfWord)) stepOverJoin(true);
  if (!isReadOnly() && event->matches(QKeySequence::DeleteEndOfWord)) stepOverJoin(false);
  const int revision = document()->revision();
  QPlainTextEdit::keyPressEvent(event);
  if (document()->revision() != revision) cutTypedParagraph();
}

void CodeTextEdit::stepOverJoin(bool backward) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return;
  const QTextBlock block = cursor.block();
  if (backward && cursor.atBlockStart() && CodeParagraphs::continues(block)) {
    cursor.movePosition(QTextCursor::PreviousCharacter);
  } else if (!backward && cursor.atBlockEnd() && CodeParagraphs::continues(block.next())) {
    cursor.movePosition(QTextCursor::NextCharacter);
  } else {
    return;
  }
  setTextCursor(cursor);
}

void CodeTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  const int revision = document()->revision();
  QPlainTextEdit::inputMethodEvent(event);
  if (document()->revision() != revision) cutTypedParagraph();
}

bool CodeTextEdit::deleteAcrossJoin(bool backward) {
  const QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return false;
  const QTextBlock block = cursor.block();
  const bool atJoin = backward ? cursor.atBlockStart() && CodeParagraphs::continues(block)
                               : cursor.atBlockEnd() && CodeParagraphs::continues(block.next());
  if (!atJoin) return false;
  const CodeParagraphs& paragraphs = CodeParagraphs::of(*document());
  const std::size_t offset = paragraphs.codeOffset(cursor.position());
  const std::size_t codeLength = paragraphs.codeOffset(document()->characterCount() - 1);
  if (backward ? offset == 0 : offset >= codeLength) return true;
  // A surrogate pair goes as one character; a piece never ends inside one.
  int from = paragraphs.position(backward ? offset - 1 : offset);
  int to = from + 1;
  if (backward && from > 0 && document()->characterAt(from).isLowSurrogate() &&
      document()->characterAt(from - 1).isHighSurrogate())
    --from;
  else if (!backward && document()->characterAt(from).isHighSurrogate() &&
           document()->characterAt(from + 1).isLowSurrogate())
    ++to;
  QTextCursor edit(document());
  edit.beginEditBlock();
  edit.setPosition(from);
  edit.setPosition(to, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  DropEmptyPiece(edit.block());
  edit.endEditBlock();
  ensureCursorVisible();
  return true;
}

bool CodeTextEdit::breakLineAtJoin() {
  if (!CodeParagraphs::of(*document()).hasSoftJoins()) return false;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const QTextBlock block = cursor.block();
  if (cursor.atBlockStart() && CodeParagraphs::continues(block)) {
    CodeParagraphs::markContinues(block, false);
  } else if (cursor.atBlockEnd() && CodeParagraphs::continues(block.next())) {
    CodeParagraphs::markContinues(block.next(), false);
    cursor.movePosition(QTextCursor::NextBlock);
  } else {
    // The paragraph after the break takes the format of this one, less its
    // join: a line of its own.
    cursor.insertBlock(CodeParagraphs::withContinues(cursor.blockFormat(), false));
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void CodeTextEdit::cutTypedParagraph() {
  const QTextBlock block = textCursor().block();
  if (block.length() - 1 <= ParagraphMaxCharacters) return;
  QTextCursor cursor = textCursor();
  const int typedAt = std::max(block.position(), cursor.position() - 1);
  cursor.joinPreviousEditBlock();
  CodeParagraphs::of(*document()).settle(typedAt, typedAt);
  cursor.endEditBlock();
}

QMimeData* CodeTextEdit::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const CodeParagraphs& paragraphs = CodeParagraphs::of(*document());
  if (!paragraphs.hasSoftJoins(cursor.selectionStart(), cursor.selectionEnd()))
    return QPlainTextEdit::createMimeDataFromSelection();
  auto* data = new QMimeData;
  data->setText(ClipboardText(paragraphs.codeText(cursor.selectionStart(), cursor.selectionEnd())));
  return data;
}

void CodeTextEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
  const QString text = source->text();
  QTextCursor cursor = textCursor();
  CodeParagraphs& paragraphs = CodeParagraphs::of(*document());
  if (!paragraphs.hasSoftJoins() && cursor.block().length() + text.size() <= ParagraphMaxCharacters)
    return QPlainTextEdit::insertFromMimeData(source);
  cursor.beginEditBlock();
  paragraphs.insertCode(cursor, text);
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace tonarik
