#pragma once
// Text1: the text box that shows the code document (code_document.h) and
// hands it the user's typing, paste and drop as its edits, so that the
// document stays the only writer of the text. It holds the code text in
// paragraphs of bounded length (see code_paragraphs.h) and edits across a
// soft join as within one line; where no paragraph continues another it
// behaves as QPlainTextEdit. It draws the document's marks and keeps the
// sounding entry in sight.

#include <QPlainTextEdit>
#include <functional>

namespace tonarik {

class CodeDocument;

class CodeTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeTextEdit(QWidget* parent = nullptr);

  // Shows `document` (for as long as both live) and edits it.
  void showDocument(CodeDocument& document);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The menu's undo and redo are the document's, as the keys are.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Copy and drag give the code text: a soft join is no line break.
  QMimeData* createMimeDataFromSelection() const override;
  // A pasted or dropped text with a long line goes in as pieces.
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // `change` as an edit of the document named `name`.
  void editAs(const QString& name, const std::function<void()>& change);
  void keyEdit(QKeyEvent* event);
  void pasteCode(const QMimeData* source);
  void cursorPlaced();
  void scrollToEntry(int entry);

  // Backspace at the start of a continuing paragraph and Delete at the end
  // of a continued one remove the code character beyond the join.
  bool deleteAcrossJoin(bool backward);
  // Ctrl+Backspace and Ctrl+Delete at a join take the word beyond it, as
  // in one line: the cursor first steps over the join, which is the same
  // place in the code text, so that Qt's word move starts on the far side.
  void stepOverJoin(bool backward);
  // Enter beside or inside a continuing paragraph: a real line break.
  bool breakLineAtJoin();

  CodeDocument* m_document = nullptr;
};

}  // namespace tonarik
