#pragma once
// The piano roll's own window 「ピアノロール」: the roll of the code document,
// a status line, and the keyboard and mouse commands that edit the melody
// (piano_roll_commands.cpp). It knows the document and where to take the
// note to enter from, nothing of the main window.

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "code_note.h"
#include "note_choice.h"

class QLabel;

namespace tonarik {

class CodeDocument;
class PianoRollView;

class PianoRollWindow final : public QWidget {
  Q_OBJECT

 public:
  // `palette` gives the note the main window's four lists show.
  PianoRollWindow(CodeDocument& document, std::function<NoteChoice()> palette, QWidget* parent = nullptr);

  PianoRollView& view() { return *m_view; }
  QString status() const;

 private:
  void addCommands();
  void addCommand(const char* name, std::initializer_list<QKeySequence> keys, std::function<void()> command);
  void setStatus(const QString& text);

  // The commands (piano_roll_commands.cpp).
  void moveTo(int entry, bool extend);
  void step(int by, bool extend);
  void transpose(int semitones);
  void stepLength(int steps);
  void dragPitch(int first, int last, int rows);
  void dragLength(int entry, std::int16_t lengthIndex);
  void deleteSelection();
  void deleteAs(const QString& name);
  void replaceWithPalette();
  void insertPalette();
  void copySelection();
  void cutSelection();
  void paste();
  void selectAll();
  void undo();
  void redo();
  // Puts `notes` in after the selection, or at the start of an empty roll;
  // false when there is nowhere to put them (the status says so).
  bool insertAfterSelection(const QString& name, std::vector<CodeNote> notes);
  // The selection, or the status asking for one.
  std::optional<std::pair<int, int>> selectionOrAsk();

  CodeDocument& m_document;
  std::function<NoteChoice()> m_palette;
  PianoRollView* m_view;
  QLabel* m_status;
};

}  // namespace tonarik
