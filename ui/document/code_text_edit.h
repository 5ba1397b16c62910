#pragma once
// Text1: a plain text box that holds the code text in paragraphs of bounded
// length (see code_paragraphs.h) and edits across a soft join as within one
// line. Where no paragraph continues another it behaves as QPlainTextEdit.

#include <QPlainTextEdit>

namespace tonarik {

class CodeTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeTextEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Copy and drag give the code text: a soft join is no line break.
  QMimeData* createMimeDataFromSelection() const override;
  // A pasted or dropped text with a long line goes in as pieces.
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Backspace at the start of a continuing paragraph and Delete at the end
  // of a continued one remove the code character beyond the join.
  bool deleteAcrossJoin(bool backward);
  // Ctrl+Backspace and Ctrl+Delete at a join take the word beyond it, as
  // in one line: the cursor first steps over the join, which is the same
  // place in the code text, so that Qt's word move starts on the far side.
  void stepOverJoin(bool backward);
  // Enter beside or inside a continuing paragraph: a real line break.
  bool breakLineAtJoin();
  // A paragraph the user's typing grew past the bound is cut, in the same
  // undo step as the typing.
  void cutTypedParagraph();
};

}  // namespace tonarik
