#pragma once
// 歌って入力: a melody sung, hummed or whistled into the default input. A
// level meter shows what the input hears; 録音 sounds four clicks at the
// tempo through the output and then records until 停止; the analysis runs
// off the GUI thread and the notes found are shown as code; 取り込む closes
// the dialog with them for the window to append.

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "melody_import.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tonarik {

class AudioInput;
class AudioOutput;
class RecordingTempoField;

class SingInDialog final : public QDialog {
  Q_OBJECT

 public:
  // The tempo box starts at `tempoBpm`, the playback tempo.
  SingInDialog(AudioInput& input, AudioOutput& output, int tempoBpm, QWidget* parent = nullptr);
  // Ends the recording and the count-in.
  ~SingInDialog() override;

  // Starts the input, for the level meter before anything is recorded.
  // Nothing on success, else why there is no input (the dialog is then of
  // no use).
  std::optional<QString> openInput();

  // The melody found in the last recording, fitted to the phone.
  const std::optional<ImportedMelody>& melody() const { return m_melody; }

 private:
  enum class Stage { Listening, CountingIn, Recording };

  void record();
  void finish();
  void poll();
  void showLevel(const std::vector<float>& samples);
  void analyse(std::vector<float> samples);

  AudioInput& m_input;
  AudioOutput& m_output;
  RecordingTempoField* m_tempo;
  QProgressBar* m_meter;
  QLabel* m_status;
  QPlainTextEdit* m_code;
  QPushButton* m_recordButton;
  QPushButton* m_stopButton;
  QPushButton* m_takeButton;
  QTimer* m_poll;

  Stage m_stage = Stage::Listening;
  std::int64_t m_countInLeft = 0;  // samples of the count-in still to come
  std::int64_t m_countInTotal = 0;
  bool m_clicksSound = true;  // the output took the count-in
  std::vector<float> m_recorded;
  std::optional<ImportedMelody> m_melody;
};

}  // namespace tonarik
