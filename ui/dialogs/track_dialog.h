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

 signals:
  // 試聴 was pressed with the one of `number` chosen.
  void previewRequested(int number);

 private:
  std::unique_ptr<Ui::TrackDialog> ui;
  std::vector<int> m_numbers;
};

// "C4", "F#5": the note's name with A4 = 440 Hz in octave 4.
QString MidiNoteName(int pitch);

}  // namespace tonarik
