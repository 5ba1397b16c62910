#pragma once
// The main window. It reads the choice boxes, hands them to the note-coding
// core and applies what comes back; it owns the code document (which keeps
// the last pitch) and the save dialog's remembered file name.
//
// The widgets keep the object names of form1.ui, which are the window's
// identity and what the tests find; their roles:
//   Form1     this window            Text1     the code text
//   List1     the pitch list         List2     the length list
//   Combo1    the semitone box       Combo2    the register box
//   Check1    the auto-reset toggle  Command1  the enter button
//   Label7    the status line        Frame1    the 音の追加 group
//   Fe / Edt / Vw / Ens / Hh   the File, 編集, 表示, 演奏 and Help menus;
//                   Wav the 音色 submenu, an item per row of Timbres (timbres.h), by its text
//   Opn 開く  Imp 読み込み  Sve 保存  Exs 書き出し  Bye 終了   (File)
//   NewFile 新規  SaveAgain 上書き保存  RecentFiles 最近使ったファイル (File)
//   Prt 印刷  Pdf PDFに書き出す                      (File)
//   Und 元に戻す  Red やり直す  SemiUp / SemiDn 半音上げる / 下げる
//   OctUp / OctDn 1オクターブ上げる / 下げる            (編集)
//   Roll ピアノロール  Gid 入力ガイド                  (表示)
//   Ply 再生  Stp 停止  Tmp テンポ  Xpt 音声ファイルに書き出す  Sng 歌って入力
//   Chk 電話機の演奏を確かめる                       (演奏)
//   HlpInd 目次  Veri バージョン情報                 (Help)

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "note_choice.h"
#include "note_composer.h"

namespace Ui {
class Form1;
}

namespace tonarik {

class AudioInput;
class AudioOutput;
class CodeDocument;
class FileService;
class PianoRollWindow;
class RecentFiles;
class Playback;
class PrintService;
class TypingGuide;
class ShellService;
class StateFolder;
class StatusLine;
class TrackDialog;
class UnsavedCode;
struct ChosenFile;
struct MelodyChoices;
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

  std::int32_t lastPitch() const;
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

  // Brings back the code text a window no longer running kept in `folder`
  // without saving it, and from now on keeps the text there whenever it
  // differs from the file last saved or opened: a second after the last
  // edit and when the window goes (main_window_unsaved_code.cpp). True when
  // it brought code back.
  bool keepUnsavedCodeIn(const StateFolder& folder);

  // Lists the files used last in ファイル > 最近使ったファイル and brings back
  // the piano roll and the typing guide where they stood, both as kept in
  // `folder`; from now on keeps them there (main_window_recent_files.cpp).
  void rememberIn(const StateFolder& folder);

  // A file given on the command line, as a file manager's 「開く」 gives it,
  // relative to the working folder: opened as a dropped file is
  // (openOrImport), with the same messages.
  void openGivenFile(const QString& path);

 public slots:
  void enterNote();

 private slots:
  // Each connected to its widget or action in connectActions().
  void choiceChanged();
  void newCode();
  void openCodeFile();
  void saveCodeFileAgain();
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
  // Stops what sounds, or else plays entries first…last (last -1: to the
  // end) with the sounding entry shown, over and over with `loop`: the
  // roll's Space and Shift+Space.
  void playOrStopEntries(int first, int last, bool loop);
  // Plays the entries of `entries` (code entry numbers) with the sounding
  // entry shown; false when the output failed (the message was shown).
  bool playEntries(std::vector<int> entries);
  void showProblems(const std::vector<CodeProblem>& problems, const QString& statusWithoutProblems);
  // Playback stops at an edit: the melody sounding belongs to the text as it was.
  void stopSoundingOldText();
  // The 編集 menu names the steps 元に戻す and やり直す would take.
  void showUndoSteps();
  // Imports the melody in `bytes`, read from `chosen`; a recording is decoded
  // from its file, and `bytes` need only be its start (main_window_import_command.cpp).
  void importMelodyFile(const ChosenFile& chosen, const QByteArray& bytes);
  // 開く and 読み込み of a file already chosen (a recent file, a drop).
  void openCodeFileAt(const QString& path);
  void importMelodyAt(const ChosenFile& file);
  // Writes the code text to m_saveFileName, telling how it went.
  void writeCodeFile();
  // A file dropped or picked from the recent list: a melody file (by its
  // extension) is read in as 読み込み does, anything else opened as 開く
  // does, which asks first when the content looks like a score.
  void openOrImport(const QString& path);
  // The recent list and the windows' places (main_window_recent_files.cpp).
  void rememberRecentFile(const QString& path);
  void showRecentFiles();
  void openRecentFile(const QString& path);
  void keepWindowPlaces();
  // A roll or guide just made, put where it stood last time.
  void placeNewWindow(QWidget& window);
  // Files dropped on the window or its text box go to openOrImport()
  // (main_window_file_drop.cpp).
  void acceptFileDrops();
  // Where the export dialog starts: see "Where files go" in the README.
  QString exportProposal() const;
  // An imported melody brings the tempo of its file, already rounded and
  // held to the range 演奏 > テンポ allows (PlayableTempoBpm).
  void setPlaybackTempo(int bpm);
  // An imported or sung melody appended to the code text as one edit, the
  // tempo and the status set, and what the fitting changed shown under
  // `title`.
  void appendImportedMelody(const ImportedMelody& melody, const QString& title);
  // 試聴 in the track dialog: the opening of the one of `number`.
  void previewChoice(const MelodyChoices& choices, int number, TrackDialog& dialog);

  std::unique_ptr<Ui::Form1> m_ui;
  ShellService& m_shell;
  FileService& m_files;
  QString m_saveFileName;
  // The code file last saved or opened, shown in the title; empty before.
  QString m_codeFileName;
  QString m_programTitle;  // the window's title without a file, from form1.ui
  std::unique_ptr<UnsavedCode> m_unsaved;
  std::unique_ptr<RecentFiles> m_recent;  // with rememberIn()
  QString m_stateFolder;                  // where the places are kept; empty before rememberIn()
  std::map<QString, QRect> m_keptPlaces;  // by window object name, as the last run left them
  QString m_importFileName;               // the melody file imported last, for the next dialog's folder
  QString m_scoreFileName = QStringLiteral("tonarik.mid");  // the score exported last, for the next dialog
  CodeDocument* m_document = nullptr;                       // a child of the window, shown by Text1
  PianoRollWindow* m_pianoRoll = nullptr;                   // made at its first showing; a child of the window
  std::unique_ptr<MainWindowPlayState> m_play;
  // 印刷: a stand-in given by the tests, or else the system's dialog, made
  // at the first 印刷.
  PrintService* m_printService = nullptr;
  std::unique_ptr<PrintService> m_systemPrintService;
  QString m_pdfFileName;           // the sheet's PDF written last, for the next dialog
  TypingGuide* m_guide = nullptr;  // made at the first 入力ガイド; a window of its own, a child of this one
  StatusLine* m_status;            // on Label7, which owns it
};

// The program's windows at its start, each keeping its unsaved code in
// `folder`: one, and one more for each code text a window no longer running
// left there, each brought back in a window of its own; all shown.
std::vector<std::unique_ptr<MainWindow>> OpenStartWindows(ShellService& shell, FileService& files,
                                                          const StateFolder& folder);

}  // namespace tonarik
