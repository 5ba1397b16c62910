#pragma once
// The choice of a file's track, part or tune to bring in, for a file with
// more than one that has notes.

#include <QDialog>
#include <memory>
#include <vector>

#include "melody_import.h"

namespace Ui {
class TrackDialog;
}

namespace tonarik {

class TrackDialog : public QDialog {
  Q_OBJECT

 public:
  // Lists `choices` in their order with `defaultNumber` chosen; `kind` names
  // them in the title and the first column.
  TrackDialog(MelodyChoiceKind kind, const std::vector<MelodyChoice>& choices, int defaultNumber,
              QWidget* parent = nullptr);
  ~TrackDialog() override;

  // The number of the chosen track, part or tune; 0 when none is chosen.
  int chosenTrack() const;

  // Whether the one of `number` is heard now: 試聴 becomes 停止 and a line
  // says what plays, until it is told the sound is over (0).
  void showPreviewPlaying(int number);

  // The rows the list shows without scrolling, at the least.
  static constexpr int RowsShown = 12;

 signals:
  // 試聴 was pressed with the one of `number` chosen.
  void previewRequested(int number);
  // 停止 was pressed while a preview played.
  void previewStopRequested();

 private:
  std::unique_ptr<Ui::TrackDialog> ui;
  std::vector<int> m_numbers;
  MelodyChoiceKind m_kind;
  int m_playing = 0;  // the number heard now, 0 when none
};

}  // namespace tonarik
