#pragma once
// The tempo a recording's rhythm goes onto: a number, or 「自動」 to
// estimate it from the notes. A field for the 歌って入力 dialog, and a
// dialog of its own before a recording read from a file is analysed.

#include <QDialog>
#include <QWidget>
#include <optional>

class QCheckBox;
class QSpinBox;

namespace tonarik {

class RecordingTempoField final : public QWidget {
  Q_OBJECT

 public:
  // `proposedBpm` in the box (the playback tempo), 「自動」 off.
  explicit RecordingTempoField(int proposedBpm, QWidget* parent = nullptr);

  // The tempo in the box, whether 「自動」 is on or not.
  int boxTempo() const;
  // The tempo the analysis takes: nothing with 「自動」 on.
  std::optional<double> tempo() const;

 private:
  QSpinBox* m_box;         // "tempoBox"
  QCheckBox* m_automatic;  // "automaticTempo"
};

// 「録音のテンポ」: the field with OK and キャンセル.
class RecordingTempoDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit RecordingTempoDialog(int proposedBpm, QWidget* parent = nullptr);
  std::optional<double> tempo() const { return m_field->tempo(); }

 private:
  RecordingTempoField* m_field;
};

}  // namespace tonarik
