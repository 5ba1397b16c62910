#pragma once
// The code text as a melody: the reading of Text1 after every change, the
// entries its cursor touches, edits of entries as one undo step each, and the
// marks on the text (the sounding entry, the typing guide's entry, the
// problems the reader found). Owned by the main window; it knows no window,
// only the text box it was made over.

#include <QColor>
#include <QObject>
#include <QTextEdit>
#include <cstdint>
#include <utility>
#include <vector>

#include "code_note.h"
#include "code_reader.h"

class QPlainTextEdit;

namespace tonarik {

class CodeParagraphs;

class CodeDocument final : public QObject {
  Q_OBJECT

 public:
  // The entries marked on the text and in the piano roll, each with a
  // colour of its own: the one playback sounds, the one the typing guide is at.
  enum class Highlight { Sounding, Guide };

  explicit CodeDocument(QPlainTextEdit& text, QObject* parent = nullptr);

  // The colour of a highlight, in the text and in the piano roll alike.
  static QColor highlightColour(Highlight kind);

  // What the code reader found in the text as it is now.
  const CodeReading& reading() const { return m_reading; }

  // The first and last entry the text cursor or selection touches; last <
  // first when it touches none. A cursor touches the entry it stands in or
  // beside; a selection, every entry with a character in it.
  std::pair<int, int> selectedEntries() const { return m_selected; }
  // The code text of the text box: what is read, saved and played (see
  // code_paragraphs.h).
  QString codeText() const;
  // The code offset of a position in the text box.
  std::size_t codeOffset(int position) const;

  // Selects exactly the tokens of entries first…last in the text box and
  // scrolls to them; indexes outside the entries are taken as the nearest.
  void selectEntries(int first, int last);

  // Entries first…last replaced by `notes` (last < first: inserted before
  // entry `first`), composed as the enter button composes them, as one undo
  // step of the text box. lastPitchFollowed() tells the pitch of the text's
  // last entry afterwards.
  void replaceEntries(int first, int last, std::vector<CodeNote> notes);
  // As replaceEntries(), and the new entries selected afterwards (the text
  // box laid out once for both).
  void replaceAndSelectEntries(int first, int last, std::vector<CodeNote> notes);

  // One undo or redo step of the text box; LastPitch follows the last entry
  // after it, as after replaceEntries().
  void undo();
  void redo();

  // The entry marked for `kind`, -1 for none. A mark stays on its index
  // across edits while the text still has that many entries. The text box
  // scrolls to keep the sounding entry in sight.
  void setHighlight(Highlight kind, int entry);
  int highlight(Highlight kind) const;

  // Problems to underline in red (the first 1,000) until the text changes.
  void markProblems(const std::vector<CodeProblem>& problems);
  // The entries a phone was heard to play otherwise, marked in a colour of
  // their own (differenceColour(), in the text and in the piano roll) until
  // the text changes.
  void markDifferences(std::vector<int> entries);
  // The entries marked so, in order.
  const std::vector<int>& markedDifferences() const { return m_differences; }
  static QColor differenceColour();

 signals:
  // The text changed and reading() holds what it reads now.
  void readingChanged();
  // selectedEntries() changed.
  void entrySelectionChanged();
  void highlightChanged(tonarik::CodeDocument::Highlight kind, int entry);
  // markedDifferences() changed: marked, or gone with a change of the text.
  void differencesMarked();
  // After replaceEntries(), undo() and redo(): the pitch index of the last
  // entry of the text, 8 when it has none (the main window's LastPitch).
  void lastPitchFollowed(std::int32_t lastPitch);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void replace(int first, int last, std::vector<CodeNote> notes, bool selectNew);
  void textChanged();
  // The reading of a text changed only at or after its last entry, found by
  // reading again from the entry before that one; false when the change
  // reached further back or where the reading would need the whole text
  // (a problem in the stretch read again).
  bool readChangedEnd(int changedFrom);
  void cursorMoved();
  void showMarks();
  void scrollToEntry(int entry);
  std::int32_t lastEntryPitch() const;

  QPlainTextEdit& m_text;
  // The code text of the text box and the map from its offsets to the box's positions.
  CodeParagraphs& m_paragraphs;
  CodeReading m_reading;
  std::pair<int, int> m_selected{0, -1};
  int m_sounding = -1;
  int m_guide = -1;
  QList<QTextEdit::ExtraSelection> m_problemMarks;
  QList<QTextEdit::ExtraSelection> m_differenceMarks;
  std::vector<int> m_differences;
  // The first document position the changes since the last reading touched;
  // -1 for none known.
  int m_changedFrom = -1;
};

// A problem as the status line and the roll's tooltip give it:
// 「1行3列: ここに書けない文字です」.
QString ProblemText(const CodeProblem& problem);

// Every problem, a line each, as the status line's 「詳細」 lists them,
// under the title ProblemListTitle().
QString ProblemListText(const std::vector<CodeProblem>& problems);
QString ProblemListTitle();

}  // namespace tonarik
