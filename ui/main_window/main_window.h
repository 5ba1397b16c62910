#pragma once
// The main window. It reads the choice boxes, hands them to the note-coding
// core and applies what comes back; it owns the last pitch and the save
// dialog's remembered file name.
//
// The widgets keep the object names of form1.ui, which are the window's
// identity and what the tests find; their roles:
//   Form1     this window            Text1     the code text
//   List1     the pitch list         List2     the length list
//   Combo1    the semitone box       Combo2    the register box
//   Check1    the auto-reset toggle  Command1  the enter button
//   Label7    the status line        Frame1    the 音の追加 group
//   Fe / Edt / Vw / Ens / Hh   the File, 編集, 表示, 演奏 and Help menus;
//                   Wav the timbre submenu
//   Opn 開く  Imp 読み込み  Sve 保存  Exs 書き出し  Bye 終了   (File)
//   Prt 印刷  Pdf PDFに書き出す                      (File)
//   Und 元に戻す  Red やり直す  SemiUp / SemiDn 半音上げる / 下げる
//   OctUp / OctDn 1オクターブ上げる / 下げる            (編集)
//   Roll ピアノロール  Gid 入力ガイド                  (表示)
//   Ply 再生  Stp 停止  Tmp テンポ  Xpt 音声ファイルに書き出す  Sng 歌って入力
//   Chk 電話機の演奏を確かめる
//   WavSquare / WavTriangle / WavSine the timbres   (演奏)
//   HlpInd 目次  Veri バージョン情報                 (Help)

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

class AudioInput;
class AudioOutput;
class CodeDocument;
class FileService;
class PianoRollWindow;
class Playback;
class PrintService;
class TypingGuide;
class ShellService;
class StateFolder;
class StatusLine;
class UnsavedCode;
struct ChosenFile;
struct CodeProblem;
struct ImportedMelody;
struct MainWindowPlayState;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(ShellService& shell, FileService& files, QWidget* parent = nullptr);
  // With the sound going to `audio` instead of the system's output.
  MainWindow(ShellService& shell, FileService& files, AudioOutput& audio, QWidget* parent = nullptr);
  ~MainWindow() override;

  std::int32_t lastPitch() const { return m_lastPitch; }
  // The file name the save dialog proposes next: "tonarik.txt" until a file
  // is saved or opened, then the path of the one saved or opened last. A
  // bare name is placed in a folder the user may write to (see
  // DialogStartPath).
  const QString& saveFileName() const { return m_saveFileName; }

  NoteChoice currentNoteChoice() const;

  // The tempo of 再生 and of the audio export, in quarter notes a minute.
  int playbackTempoBpm() const;

  // 印刷 asks `service` for the printer instead of the system's dialog.
  void setPrintService(PrintService& service) { m_printService = &service; }
  // The sung melodies recorded from `input` instead of the system's input.
  void useAudioInput(AudioInput& input);

  // The code text as a melody, for the windows that show and edit it.
  CodeDocument& codeDocument() { return *m_document; }

  // Brings back the code text an earlier run kept in `folder` without
  // saving it, and from now on keeps the text there whenever it differs
  // from the file last saved or opened: a few seconds after the last edit
  // and when the window goes (main_window_unsaved_code.cpp).
  void keepUnsavedCodeIn(const StateFolder& folder);

 public slots:
  void enterNote();

 private slots:
  // Each connected to its widget or action in connectActions().
  void choiceChanged();
  void codeTextChanged();
  void openCodeFile();
  void importMelody();
  void saveCodeFile();
  void exportScore();
  void quit();
  void openHelpContents();
  void showAbout();
  void play();
  void stop();
  void askTempo();
  void exportAudio();
  void printSheet();
  void exportSheetPdf();
  // The 編集 menu (main_window_edit_menu.cpp).
  void undoEdit();
  void redoEdit();
  void transposeCode(int semitones);
  // The 表示 menu (main_window_view_menu.cpp).
  void showPianoRoll();
  void showTypingGuide();
  void singIn();
  // 電話機の演奏を確かめる (main_window_verify_command.cpp).
  void checkPhonePlaying();

 private:
  void connectActions();
  void fillChoiceBoxes();
  void applyNoteEntry(const NoteEntry& entry);
  // The title and the kept code (main_window_unsaved_code.cpp).
  void codeFileSavedOrOpened(const QString& path);
  void showCodeFileInTitle();
  void keepUnsavedCodeNow();
  // The 演奏 menu (main_window_play_menu.cpp).
  void setUpPlayMenu();
  Playback& playback();
  void showSoundingEntry(int index);
  // One entry of the code sounding, as the typing guide asks for a step.
  void soundEntry(int entry);
  void showProblems(const std::vector<CodeProblem>& problems, const QString& statusWithoutProblems);
  void codeTextEdited();
  // Imports the melody in `bytes`, read from `chosen` (main_window_import_command.cpp).
  void importMelodyFile(const ChosenFile& chosen, const QByteArray& bytes);
  // Where the export dialog starts: see "Where files go" in the README.
  QString exportProposal() const;
  // An imported melody brings the tempo of its file, already rounded and
  // held to the range 演奏 > テンポ allows (PlayableTempoBpm).
  void setPlaybackTempo(int bpm);
  // An imported or sung melody appended to the code text as one edit, the
  // tempo and the status set, and what the fitting changed shown under
  // `title`.
  void appendImportedMelody(const ImportedMelody& melody, const QString& title);

  std::unique_ptr<Ui::Form1> m_ui;
  ShellService& m_shell;
  FileService& m_files;
  QString m_saveFileName;
  // The code file last saved or opened, shown in the title; empty before.
  QString m_codeFileName;
  QString m_programTitle;  // the window's title without a file, from form1.ui
  std::unique_ptr<UnsavedCode> m_unsaved;
  QString m_importFileName;  // the melody file imported last, for the next dialog's folder
  QString m_scoreFileName = QStringLiteral("tonarik.mid");  // the score exported last, for the next dialog
  std::int32_t m_lastPitch = NoLastPitch;
  // Where the pieces go: the end of the code text. Kept rather than made
  // afresh, so that finding the end costs nothing however long the text is
  // (see AppendCodePiece for what a press costs as a whole).
  QTextCursor m_codeTextEnd;
  CodeDocument* m_document = nullptr;      // a child of the window
  PianoRollWindow* m_pianoRoll = nullptr;  // made at its first showing; a child of the window
  std::unique_ptr<MainWindowPlayState> m_play;
  // 印刷: a stand-in given by the tests, or else the system's dialog, made
  // at the first 印刷.
  PrintService* m_printService = nullptr;
  std::unique_ptr<PrintService> m_systemPrintService;
  QString m_pdfFileName;           // the sheet's PDF written last, for the next dialog
  TypingGuide* m_guide = nullptr;  // made at the first 入力ガイド; a window of its own, a child of this one
  StatusLine* m_status;            // on Label7, which owns it
  // True while a press appends its pieces, whose Change rule it runs itself.
  bool m_appendingPieces = false;
};

// Appends `piece` at the end of the document of `end`, a cursor kept at its
// end, as one edit of its own: the document reports one change and the user
// can undo it as one step. Only the end of the text is touched, so the
// program's own share (about 2 µs) is the same however long the text is.
// The text box then lays out the changed paragraph again: the last piece of
// the line, never longer than ParagraphMaxCharacters (code_paragraphs.h),
// which the append cuts in the same edit when it grows past it; and the code
// document reads the text again from its last entries only. So the whole
// press is bounded too: bench/main_window_press_bench.cpp, one press into a
// one-line code, beyond the program's own work: 0.33 ms at 100 notes,
// 0.67 ms at 1,000, 0.66 ms at 10,000 and 0.76 ms at 300,000 (3 M
// characters), against 0.34, 2.7, 20 and 790 ms for a bare text box holding
// the line as one paragraph (BM_PressBareTextBox, same run).
void AppendCodePiece(QTextCursor& end, const QString& piece);

// Appends the pieces of one press in order as one edit: one layout of the
// text box and one undo step for the whole note.
void AppendCodePieces(QTextCursor& end, const std::vector<std::u16string>& pieces);

// Whether `document` holds no character at all (a lone line break counts as
// text), found without reading the text.
bool IsCodeTextEmpty(const QTextDocument& document);

}  // namespace tonarik
