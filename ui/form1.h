#pragma once
// The main window. It reads the choice boxes, hands them to the note-coding
// core and applies what comes back; it owns LastPitch and the save dialog's
// remembered file name.

#include <QMainWindow>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <memory>

#include "note_choice.h"
#include "note_composer.h"

class QTextDocument;

namespace Ui {
class Form1;
}

namespace tonarik {

class FileService;
class ShellService;

class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  Form1(ShellService& shell, FileService& files, QWidget* parent = nullptr);
  ~Form1() override;

  std::int32_t lastPitch() const { return LastPitch; }
  // The file name the save dialog proposes next ("tonarik.txt" until a save
  // is confirmed, then the path confirmed last).
  const QString& saveFileName() const { return m_saveFileName; }

  NoteChoice currentNoteChoice() const;

  // The tempo playback uses, in quarter notes a minute; an imported melody
  // sets it to the tempo found in its file.
  void setPlaybackTempo(double bpm);
  double playbackTempoBpm() const { return m_playbackTempoBpm; }

 public slots:
  void AddNote();

 private slots:
  // Named for Qt's connectSlotsByName, after the controls of form1.ui.
  void on_List1_itemSelectionChanged();
  void on_Command1_clicked();
  void on_Text1_textChanged();
  void on_Opn_triggered();
  void on_Imp_triggered();
  void on_Sve_triggered();
  void on_Bye_triggered();
  void on_HlpInd_triggered();
  void on_Veri_triggered();

 private:
  void Form1_Load();
  void applyNoteEntry(const NoteEntry& entry);

  std::unique_ptr<Ui::Form1> ui;
  ShellService& m_shell;
  FileService& m_files;
  QString m_saveFileName;
  QString m_importFileName;  // the melody file imported last, for the next dialog's folder
  double m_playbackTempoBpm = 120;
  std::int32_t LastPitch = NoLastPitch;
  // Where the pieces go: the end of the code text. Kept rather than made
  // afresh, so that putting it at the end costs nothing however long the
  // text is (see appendCodePiece).
  QTextCursor m_codeTextEnd;
};

// Appends `piece` at the end of the document of `end`, a cursor kept at its
// end, as one edit of its own: the document reports one change and the user
// can undo it as one step. Only the end of the text is touched, so the cost
// does not depend on the length of the text.
void appendCodePiece(QTextCursor& end, const QString& piece);

// Whether `document` holds no character at all (a lone line break counts as
// text), found without reading the text.
bool isCodeTextEmpty(const QTextDocument& document);

}  // namespace tonarik
