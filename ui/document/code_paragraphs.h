#pragma once
// The code text held in the text box as paragraphs of bounded length. Qt
// lays out a changed paragraph (QTextBlock) as a whole, and a saved code is
// one line of up to millions of characters, so a press at its end would lay
// out the whole line again. A line longer than ParagraphMaxCharacters is held
// as several paragraphs instead, each after the first marked as continuing
// the one before (a property of its block format, which the document's undo
// keeps with the block): between them the code text has no line break.
//
// The code text is what the program reads, saves, keeps and plays; its
// offsets are the reader's ranges. A document position and a code offset
// differ by the soft joins before them; this object keeps where they are and
// maps between the two. Texts with no line over the bound have no soft join:
// their code text is the document's own characters and both kinds of place
// are the same.

#include <QObject>
#include <QString>
#include <QTextBlockFormat>
#include <cstddef>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace tonarik {

// A paragraph longer than this is cut into pieces of about
// ParagraphPieceCharacters. A press lays out the paragraph it appends to, so
// its cost follows this bound, not the length of the line (README.md,
// "Benchmarks", a press into a bare text box against the paragraph's
// length), and a line of millions of characters is a few thousand
// paragraphs. Half the bound for a piece leaves room to type before the
// next cut.
inline constexpr int ParagraphMaxCharacters = 4000;
inline constexpr int ParagraphPieceCharacters = ParagraphMaxCharacters / 2;

class CodeParagraphs final : public QObject {
  Q_OBJECT

 public:
  // The one over `document`, made at the first call as a child of it.
  static CodeParagraphs& of(QTextDocument& document);

  // Whether `block` continues the paragraph before it in the code text.
  static bool continues(const QTextBlock& block);

  // The code text of the whole document: the document's own characters
  // (typed no-break spaces kept), its line breaks U+2029, soft joins left out.
  QString codeText() const;
  // The code text between document positions from and to.
  QString codeText(int from, int to) const;
  // The code text from document position `from` to the end, taken from the
  // paragraphs it spans only: as long as that stretch, however long the text.
  QString codeTextFrom(int from) const;
  // The code text between document positions from and to, taken from the
  // paragraphs they span only.
  QString codeTextBetween(int from, int to) const;

  // The code offset of document position `position`.
  std::size_t codeOffset(int position) const;
  // The document position of the code character at `offset`; at a soft join,
  // the start of the continuing paragraph.
  int position(std::size_t offset) const;
  // As position(), but at a soft join the end of the paragraph before it:
  // for the end of a range.
  int endPosition(std::size_t offset) const;

  bool hasSoftJoins() const { return !m_joins.empty(); }
  // Whether a soft join stands between document positions from and to.
  bool hasSoftJoins(int from, int to) const;

  // `format` with or without the mark of a continuing paragraph.
  static QTextBlockFormat withContinues(QTextBlockFormat format, bool continues);
  // Marks `block` as continuing the paragraph before it, or as a line of its own.
  static void markContinues(const QTextBlock& block, bool continues);

  // Inserts code text at `cursor` (over its selection) and settles the
  // paragraphs it touched. The line break that ends a line of blanks alone goes in
  // as a line separator (U+2028) inside the paragraph before it, so that
  // such lines cost a character each, not a paragraph each. Call inside the cursor's edit block, so that the
  // edit and its cuts are one undo step and one layout.
  void insertCode(QTextCursor& cursor, const QString& code);
  // After text went in between document positions from and to: the
  // paragraphs its line breaks made are lines of their own (they take the
  // format of the paragraph they were cut from), and every paragraph in the
  // range longer than the bound is cut into pieces. Inside an edit block.
  void settle(int from, int to);

 private:
  explicit CodeParagraphs(QTextDocument& document);
  void contentsChanged(int from, int removed, int added);
  // `text`, whose first character stands at document position `from`, less
  // the soft joins in it.
  QString withoutJoins(QString text, int from) const;
  // Cuts `block`, edited at `editedAt` in it (-1: not), into pieces when it
  // is longer than the bound; the number of soft joins it made.
  int cut(const QTextBlock& block, int editedAt);

  QTextDocument& m_document;
  // The document positions of the paragraph separators that are soft joins,
  // in order.
  std::vector<int> m_joins;
};

}  // namespace tonarik
