#pragma once
// 電話機の演奏を確かめる: the phone plays the melody into the default input
// (or a recording of it is chosen), and the dialog lists where what it heard
// differs from the code, each difference with the keys the user most likely
// pressed. A level meter shows what the input hears; 録音 waits for the first
// sound and records until 停止 or 3 s of silence; the analysis runs off the
// GUI thread.

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "code_reader.h"
#include "playing_comparison.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tonarik {

class AudioInput;
class FileService;

class PlayingCheckDialog final : public QDialog {
  Q_OBJECT

 public:
  // `reading` is the reading of `codeText`, the code the phone plays.
  PlayingCheckDialog(AudioInput& input, FileService& files, CodeReading reading, std::u16string codeText,
                     QWidget* parent = nullptr);
  ~PlayingCheckDialog() override;

  // Starts the input for the level meter. Nothing on success, else why there
  // is no input: 録音 is then off, a recording file still serves.
  std::optional<QString> openInput();

  // The last comparison; none before the first.
  const std::optional<PlayingComparison>& comparison() const { return m_comparison; }

  // Takes `audio` as the recording, as 録音ファイルから does with a file.
  void checkRecording(std::vector<float> samples, int sampleRate);

 signals:
  // A comparison ended with differences at `entries` (none when it matched).
  void compared(const std::vector<int>& entries);
  // A difference was clicked: its entry.
  void entryChosen(int entry);

 private:
  enum class Stage { Listening, Waiting, Recording };

  void record();
  void finish();
  void poll();
  void chooseFile();
  void showComparison();

  AudioInput& m_input;
  FileService& m_files;
  CodeReading m_reading;
  std::u16string m_codeText;
  QProgressBar* m_meter;
  QLabel* m_status;
  QListWidget* m_differences;
  QPushButton* m_recordButton;
  QPushButton* m_stopButton;
  QPushButton* m_fileButton;
  QTimer* m_poll;

  Stage m_stage = Stage::Listening;
  std::vector<float> m_recorded;
  double m_silentSeconds = 0;
  QString m_fileFolder;
  std::optional<PlayingComparison> m_comparison;
};

}  // namespace tonarik
