// Text1: a plain text box whose long lines are held as paragraphs of bounded length.
#include "code_text_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>

#include "code_document.h"
#include "code_paragraphs.h"

namespace tonarik {
namespace {

// The names of the undo steps the text box makes.
const QString TypingStep = QStringLiteral("入力");
const QString PasteStep = QStringLiteral("貼り付け");
const QString CutStep = QStringLiteral("切り取り");
const QString DropStep = QStringLiteral("ドロップ");

// Whether a key may change the text: what it types, and the keys that
// delete, cut, paste or break a line. The moves and the copy are no edits.
bool MayEdit(const QKeyEvent* event) {
  static const std::array<QKeySequence::StandardKey, 10> editing{QKeySequence::Delete,
                                                                 QKeySequence::Cut,
                                                                 QKeySequence::Paste,
                                                                 QKeySequence::DeleteStartOfWord,
                                                                 QKeySequence::DeleteEndOfWord,
                                                                 QKeySequence::DeleteEndOfLine,
                                                                 QKeySequence::DeleteCompleteLine,
                                                                 QKeySequence::InsertParagraphSeparator,
                                                                 QKeySequence::InsertLineSeparator,
                                                                 QKeySequence::Backspace};
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
  for (const auto key : editing)
    if (event->matches(key)) return true;
  const QString text = event->text();
  return !text.isEmpty() && (text.front().isPrint() || text.front() == u'\r' || text.front() == u'\t');
}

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

void CodeTextEdit::showDocument(CodeDocument& document) {
  // The look set on the text box (form1.ui) lives in its document.
  QTextOption option = this->document()->defaultTextOption();
  // The code's digits, signs and spaces have no direction of their own, so
  // a direction left to the text has Qt look through the whole paragraph
  // for one each time it places the cursor or draws a line ending in a
  // space. The code reads left to right.
  option.setTextDirection(Qt::LeftToRight);
  const QFont font = this->document()->defaultFont();
  m_document = &document;
  QTextDocument& text = document.textDocument();
  text.setDefaultTextOption(option);
  text.setDefaultFont(font);
  setDocument(&text);
  connect(&document, &CodeDocument::cursorPlaced, this, &CodeTextEdit::cursorPlaced);
  auto report = [this] { m_document->setCursor(textCursor()); };
  connect(this, &QPlainTextEdit::cursorPositionChanged, &document, report);
  connect(this, &QPlainTextEdit::selectionChanged, &document, report);
  connect(&document, &CodeDocument::marksChanged, this, [this] { setExtraSelections(m_document->marks()); });
  connect(&document, &CodeDocument::highlightChanged, this, [this](CodeDocument::Highlight kind, int entry) {
    if (kind == CodeDocument::Highlight::Sounding && entry >= 0) scrollToEntry(entry);
  });
  m_document->setCursor(textCursor());
}

void CodeTextEdit::cursorPlaced() {
  const QTextCursor& cursor = m_document->cursor();
  if (cursor.anchor() != textCursor().anchor() || cursor.position() != textCursor().position()) setTextCursor(cursor);
  ensureCursorVisible();
}

void CodeTextEdit::scrollToEntry(int entry) {
  // The view moves, the text cursor stays where the user left it. A plain
  // text box scrolls by lines, wrapped ones counted, and keeps every line's
  // number; those off the screen have no place on it yet.
  const int position = m_document->position(m_document->reading().entries[static_cast<std::size_t>(entry)].range.first);
  const QTextBlock block = document()->findBlock(position);
  const QTextLayout* layout = block.layout();
  if (!block.isValid() || !layout || layout->lineCount() == 0) return;
  const int line = block.firstLineNumber() + layout->lineForTextPosition(position - block.position()).lineNumber();
  const int shownLines = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
  QScrollBar& bar = *verticalScrollBar();
  if (line < bar.value())
    bar.setValue(line);
  else if (line >= bar.value() + shownLines)
    bar.setValue(line - shownLines + 1);
}

void CodeTextEdit::editAs(const QString& name, const std::function<void()>& change) {
  if (!m_document) return change();
  // Typing as a text box types: the characters typed one after another are
  // one step; a paste or a cut is one of its own.
  m_document->edit(name, [&](CodeDocument::Edit& edit) {
    if (name != TypingStep) edit.beginCursorWrites();
    change();
  });
}

void CodeTextEdit::keyPressEvent(QKeyEvent* event) {
  if (m_document && !isReadOnly()) {
    // Undo and redo are the document's: its steps, its LastPitch. Ctrl+Y as
    // well as the platform's own redo keys, as the 編集 menu shows it.
    const bool controlY = event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier;
    if (event->matches(QKeySequence::Undo)) return m_document->undo();
    if (event->matches(QKeySequence::Redo) || controlY) return m_document->redo();
    if (MayEdit(event))
      return editAs(event->matches(QKeySequence::Cut) ? CutStep : TypingStep, [&] { keyEdit(event); });
  }
  keyEdit(event);
}

void CodeTextEdit::keyEdit(QKeyEvent* event) {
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
  QPlainTextEdit::keyPressEvent(event);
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
  editAs(TypingStep, [&] { QPlainTextEdit::inputMethodEvent(event); });
}

void CodeTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu(event->pos());
  if (m_document) {
    for (QAction* action : menu->actions()) {
      const bool undo = action->objectName() == QLatin1String("edit-undo");
      if (!undo && action->objectName() != QLatin1String("edit-redo")) continue;
      action->disconnect(SIGNAL(triggered(bool)));
      connect(action, &QAction::triggered, m_document, undo ? &CodeDocument::undo : &CodeDocument::redo);
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CodeTextEdit::dropEvent(QDropEvent* event) {
  editAs(DropStep, [&] { QPlainTextEdit::dropEvent(event); });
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
  editAs(PasteStep, [&] { pasteCode(source); });
}

void CodeTextEdit::pasteCode(const QMimeData* source) {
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
