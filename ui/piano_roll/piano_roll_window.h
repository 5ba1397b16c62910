#pragma once
// The piano roll's own window 「ピアノロール」: the roll of the code document,
// a tool bar, a status line that names the selection, and the keyboard and
// mouse commands that edit the melody (piano_roll_commands.cpp,
// piano_roll_music_commands.cpp). It knows the document and where to take
// the note to enter from; what it wants heard it asks for by its signals,
// knowing nothing of playback or the main window.

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "code_note.h"
#include "note_choice.h"

class QAction;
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

  // Whether the notes touched are heard (「音を鳴らす」, on at first).
  bool auditionOn() const;

 signals:
  // Entry `entry` touched (clicked, stepped to, or changed in pitch or
  // length) while 「音を鳴らす」 is on: sound it once, ending the one before.
  void auditionRequested(int entry);
  // Space or Shift+Space: stop what sounds, or else play entries first…last
  // (last -1: to the end), over and over with `loop` until stopped.
  void playOrStopRequested(int first, int last, bool loop);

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
  // piano_roll_music_commands.cpp.
  void split();
  void splitAt(int entry, int sixteenths);
  void join();
  void enterDigit(int digit);
  void toggleSharp();
  void playOrStop(bool loop);
  // The entry the keyboard stands on heard, when 「音を鳴らす」 is on.
  void audition();
  void auditionEntry(int entry);
  // Puts `notes` in after the selection, or at the start of an empty roll;
  // false when there is nowhere to put them (the status says so).
  bool insertAfterSelection(const QString& name, std::vector<CodeNote> notes);
  // The selection, or the status asking for one.
  std::optional<std::pair<int, int>> selectionOrAsk();
  // The status line: `text`, or with none the selection's summary.
  void showSelection();

  CodeDocument& m_document;
  std::function<NoteChoice()> m_palette;
  PianoRollView* m_view;
  QLabel* m_status;
  QAction* m_audition;
};

}  // namespace tonarik
