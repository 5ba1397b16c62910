#pragma once
// The code document: the code text as the one QTextDocument that the text
// box shows and the only writer of it. Every change goes through edit(),
// one bracket that makes it one named undo step, settles the paragraphs of
// a long line once (code_paragraphs.h), reads again only the stretch it
// touched and says which entries it replaced. The marks on the text (the
// selection, the sounding entry, the typing guide's entry, the problems)
// follow an edit by themselves. It knows no widget: the text box
// (code_text_edit.h) shows it and hands it the user's typing.
//
// To build on it:
//   document.edit(QStringLiteral("半音上げる"), [&](CodeDocument::Edit& edit) {
//     edit.replaceEntries(first, last, notes);
//     edit.selectEntries(first, last);
//   });
// then changed(CodeChange) tells every view which entries to look at again.

#include <QColor>
#include <QObject>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "code_note.h"
#include "code_reader.h"

class QTextDocument;

namespace tonarik {

class CodeParagraphs;

// What one edit did to the entries: `entriesBefore` entries from
// `firstEntry` on became `entriesAfter` entries; those before stay as they
// were, those after moved by the difference. `revision` counts the edits.
struct CodeChange {
  int firstEntry = 0;
  int entriesBefore = 0;
  int entriesAfter = 0;
  std::uint64_t revision = 0;

  bool operator==(const CodeChange&) const = default;
};

// Where the entry at index `entry` stands after `change`, in a reading of
// `count` entries: an entry before the change keeps its index, one after it
// moves by the difference, one the change replaced goes to the entry now at
// its place, or the last of the new ones, or the first after them when none
// came in; -1 when `entry` is -1 or no entry is left.
int EntryAfterChange(int entry, const CodeChange& change, int count);

class CodeDocument final : public QObject {
  Q_OBJECT

 public:
  // The entries marked on the text and in the piano roll, each with a
  // colour of its own: the one playback sounds, the one the typing guide is at.
  enum class Highlight { Sounding, Guide };

  class Edit;

  explicit CodeDocument(QObject* parent = nullptr);
  ~CodeDocument() override;

  // The colour of a highlight, in the text and in the piano roll alike.
  static QColor highlightColour(Highlight kind);

  // The document the text box shows. Read it freely; write it only inside
  // edit().
  QTextDocument& textDocument() { return *m_text; }
  const QTextDocument& textDocument() const { return *m_text; }

  // What the code reader finds in the text as it is now.
  const CodeReading& reading() const { return m_reading; }
  // One more after every edit that changed the text.
  std::uint64_t revision() const { return m_revision; }
  // The code text: what is read, saved and played (see code_paragraphs.h).
  QString codeText() const;
  // The code offset of a document position, and the document position of a
  // code offset.
  std::size_t codeOffset(int position) const;
  int position(std::size_t offset) const;
  // Whether the text holds no character at all (a lone line break counts).
  bool isEmpty() const;
  // The pitch index the next entered note follows (the main window's
  // LastPitch): set by each edit, kept by typing, 8 once the text is empty.
  std::int32_t lastPitch() const { return m_lastPitch; }

  // Runs `change` as one edit named `name`: one undo step, the paragraphs
  // settled and the reading brought up to date once at its end, then
  // changed() when the text changed. `change` writes through its Edit, or
  // through a cursor on textDocument() (the text box's typing). An edit
  // inside another is part of the outer one.
  void edit(const QString& name, const std::function<void(Edit&)>& change);
  bool isEditing() const { return m_editDepth > 0; }

  // One undo or redo step; LastPitch becomes the pitch of the last entry.
  void undo();
  void redo();
  // The names of the steps undo() and redo() would take; empty for none.
  QString undoName() const;
  QString redoName() const;

  // The text cursor: the user's selection. The text box shows it and hands
  // back the user's moves through setCursor().
  const QTextCursor& cursor() const { return m_cursor; }
  void setCursor(const QTextCursor& cursor);
  // The first and last entry the cursor touches; last < first when none. A
  // cursor touches the entry it stands in or beside; a selection, every
  // entry with a character in it.
  std::pair<int, int> selectedEntries() const { return m_selected; }
  // Selects exactly the tokens of entries first…last (indexes outside are
  // taken as the nearest), as the user pointed at them.
  void selectEntries(int first, int last);

  // The entry marked for `kind`, -1 for none; it follows the edits.
  void setHighlight(Highlight kind, int entry);
  int highlight(Highlight kind) const { return kind == Highlight::Sounding ? m_sounding : m_guide; }
  // Problems to underline in red (the first 1,000) until the text changes.
  void markProblems(const std::vector<CodeProblem>& problems);
  // The entries a phone was heard to play otherwise, marked in a colour of
  // their own (differenceColour(), in the text and in the piano roll) until
  // the next edit.
  void markDifferences(std::vector<int> entries);
  // The entries marked so, in order.
  const std::vector<int>& markedDifferences() const { return m_differences; }
  static QColor differenceColour();
  // The marks as the text box draws them: the highlights, the differences,
  // then the problems.
  QList<QTextEdit::ExtraSelection> marks() const;

 signals:
  // An edit changed the text; reading() holds what it reads now.
  void changed(const tonarik::CodeChange& change);
  // selectedEntries() changed, by the user, a command or an edit.
  void entrySelectionChanged();
  // The user or a command (not an edit) moved the cursor onto other entries.
  void entriesPointed();
  // The document put the cursor somewhere (selectEntries(), an edit's
  // selection): the text box shows cursor() and scrolls to it.
  void cursorPlaced();
  void highlightChanged(tonarik::CodeDocument::Highlight kind, int entry);
  // marks() changed.
  void marksChanged();
  // undoName() or redoName() changed.
  void undoStepsChanged();

 private:
  struct EditState;
  void contentsChanged(int from, int removed, int added);
  void undoStepAdded();
  void takeUndoStep(bool redo);
  void finishEdit(EditState& state);
  // The reading brought up to the text after a change between document
  // positions from and to (after it); codeDelta is the change of the code
  // length. The entries replaced.
  CodeChange readChange(int from, int to, std::ptrdiff_t codeDelta);
  bool readStretch(std::size_t codeFrom, std::size_t codeTo, std::ptrdiff_t codeDelta, CodeChange& change);
  // Which marks an edit moved or took away.
  struct MovedMarks {
    bool any = false;
    bool sounding = false;
    bool guide = false;
  };
  MovedMarks moveMarks(const CodeChange& change);
  // `mark` over entry `entry` (none for -1); whether it had to be placed.
  bool placeMark(QTextCursor& mark, int entry) const;
  void updateSelection(bool pointed);
  void placeCursor(const QTextCursor& cursor);
  std::int32_t lastEntryPitch() const;

  QTextDocument* m_text;  // a child of this object
  CodeParagraphs& m_paragraphs;
  CodeReading m_reading;
  std::uint64_t m_revision = 0;
  std::int32_t m_lastPitch;
  QTextCursor m_cursor;
  std::pair<int, int> m_selected{0, -1};
  int m_sounding = -1;
  int m_guide = -1;
  // The highlights' cursors, over the entries above.
  QTextCursor m_soundingMark;
  QTextCursor m_guideMark;
  QList<QTextEdit::ExtraSelection> m_problemMarks;
  std::vector<int> m_differences;
  // The undo steps' names, oldest first, each with the count of the
  // document's undo commands at its end; those past the count available are
  // the steps to redo.
  std::vector<std::pair<int, QString>> m_stepNames;
  int m_editDepth = 0;
  EditState* m_state = nullptr;  // of the edit under way
};

// What an edit's change may do besides writing through a cursor of its own.
// The places are those of the text as it is at each call.
class CodeDocument::Edit {
 public:
  // Entries first…last replaced by `notes` (last < first: inserted before
  // entry `first`), composed as the enter button composes them, the text
  // around them kept; LastPitch follows the text's last entry.
  void replaceEntries(int first, int last, const std::vector<CodeNote>& notes);
  // `code` appended at the end of the text.
  void append(const QString& code);
  // The whole text replaced by `code`; LastPitch follows its last entry.
  void replaceAll(const QString& code);
  // LastPitch after the edit (the composer says it for a press).
  void setLastPitch(std::int32_t pitch);
  // The cursor after the edit: over entries first…last, over code offsets
  // from…to, or at the end of the text.
  void selectEntries(int first, int last);
  void selectCode(std::size_t from, std::size_t to);
  void moveCursorToEnd();
  // To be called before the change writes through cursors of its own, so
  // that all its writes are one step. The text box's typing does without:
  // the characters typed one after another make one step, as in any text box.
  void beginCursorWrites();

 private:
  friend class CodeDocument;
  explicit Edit(CodeDocument& document) : m_document(document) {}
  void write(std::size_t from, std::size_t removed, const QString& code);

  CodeDocument& m_document;
};

// A problem as the status line and the roll's tooltip give it:
// 「1行3列: ここに書けない文字です」.
QString ProblemText(const CodeProblem& problem);

// Every problem, a line each, as the status line's 「詳細」 lists them,
// under the title ProblemListTitle().
QString ProblemListText(const std::vector<CodeProblem>& problems);
QString ProblemListTitle();

}  // namespace tonarik
