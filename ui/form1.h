#pragma once
// The main window. It reads the choice boxes, hands them to the note-coding
// core and applies what comes back; it owns LastPitch and the save dialog's
// remembered file name.

#include <QMainWindow>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "note_choice.h"
#include "note_composer.h"

class QTextDocument;

namespace Ui {
class Form1;
}

namespace tonarik {

class AudioOutput;
class FileService;
class Playback;
class ShellService;
struct CodeProblem;
struct Form1PlayState;

class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  Form1(ShellService& shell, FileService& files, QWidget* parent = nullptr);
  // With the sound going to `audio` instead of the system's output.
  Form1(ShellService& shell, FileService& files, AudioOutput& audio, QWidget* parent = nullptr);
  ~Form1() override;

  std::int32_t lastPitch() const { return LastPitch; }
  // The file name the save dialog proposes next: "tonarik.txt" until a file
  // is saved or opened, then the path of the one saved or opened last. A
  // bare name is placed in a folder the user may write to (see
  // dialogStartPath).
  const QString& saveFileName() const { return m_saveFileName; }

  NoteChoice currentNoteChoice() const;

  // The tempo of 再生 and of the audio export, in quarter notes a minute.
  int playbackTempoBpm() const;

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
  void on_Ply_triggered();
  void on_Stp_triggered();
  void on_Tmp_triggered();
  void on_Xpt_triggered();

 private:
  void Form1_Load();
  void applyNoteEntry(const NoteEntry& entry);
  // The 演奏 menu (form1_play_menu.cpp).
  void setUpPlayMenu();
  Playback& playback();
  void showSoundingEntry(int index);
  void showCodeMarks();
  void showProblems(const std::vector<CodeProblem>& problems, const QString& statusWithoutProblems);
  void codeTextEdited();
  // An imported melody brings the tempo of its file, rounded and held to the
  // range 演奏 > テンポ allows.
  void setPlaybackTempo(double bpm);

  std::unique_ptr<Ui::Form1> ui;
  ShellService& m_shell;
  FileService& m_files;
  QString m_saveFileName;
  QString m_importFileName;  // the melody file imported last, for the next dialog's folder
  std::int32_t LastPitch = NoLastPitch;
  // Where the pieces go: the end of the code text. Kept rather than made
  // afresh, so that putting it at the end costs nothing however long the
  // text is (see appendCodePiece).
  QTextCursor m_codeTextEnd;
  std::unique_ptr<Form1PlayState> m_play;
  // True while a press appends its pieces, whose Change rule it runs itself.
  bool m_appendingPieces = false;
};

// Appends `piece` at the end of the document of `end`, a cursor kept at its
// end, as one edit of its own: the document reports one change and the user
// can undo it as one step. Only the end of the text is touched, so the cost
// does not depend on the length of the text.
void appendCodePiece(QTextCursor& end, const QString& piece);

// Appends the pieces of one press in order as one edit: one layout of the
// text box and one undo step for the whole note.
void appendCodePieces(QTextCursor& end, const std::vector<std::u16string>& pieces);

// Whether `document` holds no character at all (a lone line break counts as
// text), found without reading the text.
bool isCodeTextEmpty(const QTextDocument& document);

}  // namespace tonarik
