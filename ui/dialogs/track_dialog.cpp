// The dialog that chooses a file's track, part or tune to bring in.
#include "track_dialog.h"

#include <QPushButton>
#include <QTableWidgetItem>
#include <algorithm>

#include "general_midi.h"
#include "ui_track_dialog.h"

namespace tonarik {
namespace {

const char* const NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

const QString PreviewButtonText = QStringLiteral("試聴");

struct KindTexts {
  QString title;
  QString prompt;
  QString number;
};

KindTexts TextsOf(MelodyChoiceKind kind) {
  switch (kind) {
    case MelodyChoiceKind::Part:
      return {QStringLiteral("パートの選択"), QStringLiteral("読み込むパートを選んでください。"),
              QStringLiteral("番号")};
    case MelodyChoiceKind::Tune:
      return {QStringLiteral("曲の選択"), QStringLiteral("読み込む曲を選んでください。"), QStringLiteral("X:")};
    case MelodyChoiceKind::Track:
      break;
  }
  return {QStringLiteral("トラックの選択"), QStringLiteral("読み込むトラックを選んでください。"),
          QStringLiteral("番号")};
}

}  // namespace

QString MidiNoteName(int pitch) {
  const int octave = pitch >= 0 ? pitch / 12 - 1 : (pitch - 11) / 12 - 1;
  const int semitone = pitch - 12 * (octave + 1);
  return QString::fromLatin1(NoteNames[semitone]) + QString::number(octave);
}

TrackDialog::TrackDialog(MelodyChoiceKind kind, const std::vector<MelodyChoice>& choices, int defaultNumber,
                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TrackDialog>()) {
  ui->setupUi(this);
  const KindTexts texts = TextsOf(kind);
  setWindowTitle(texts.title);
  ui->Prompt->setText(texts.prompt);
  ui->Tracks->horizontalHeaderItem(0)->setText(texts.number);
  ui->Tracks->setRowCount(static_cast<int>(choices.size()));
  int row = 0;
  for (const MelodyChoice& choice : choices) {
    const bool hasNotes = choice.noteCount > 0;
    QString instrument = QString::fromStdU16String(JapaneseInstrumentName(choice.instrument));
    if (choice.drums)
      instrument = instrument.isEmpty() ? QStringLiteral("ドラム") : instrument + QStringLiteral("（ドラム）");
    ui->Tracks->setItem(row, 0, Cell(QString::number(choice.number), true));
    ui->Tracks->setItem(row, 1, Cell(QString::fromStdU16String(choice.name), false));
    ui->Tracks->setItem(row, 2, Cell(instrument, false));
    ui->Tracks->setItem(row, 3, Cell(QString::number(choice.noteCount), true));
    ui->Tracks->setItem(row, 4, Cell(hasNotes ? MidiNoteName(choice.lowestPitch) : QString(), false));
    ui->Tracks->setItem(row, 5, Cell(hasNotes ? MidiNoteName(choice.highestPitch) : QString(), false));
    m_numbers.push_back(choice.number);
    if (choice.number == defaultNumber) ui->Tracks->selectRow(row);
    ++row;
  }
  ui->Tracks->resizeColumnsToContents();
  connect(ui->Tracks, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  QPushButton* preview = ui->Buttons->addButton(PreviewButtonText, QDialogButtonBox::ActionRole);
  preview->setObjectName(QStringLiteral("Preview"));
  connect(preview, &QPushButton::clicked, this, [this] {
    if (const int number = chosenTrack(); number != 0) emit previewRequested(number);
  });
  // Without a chosen one there is nothing to confirm or to hear.
  const auto okWhenChosen = [this, preview] {
    const bool chosen = !ui->Tracks->selectionModel()->selectedRows().isEmpty();
    ui->Buttons->button(QDialogButtonBox::Ok)->setEnabled(chosen);
    preview->setEnabled(chosen);
  };
  connect(ui->Tracks, &QTableWidget::itemSelectionChanged, this, okWhenChosen);
  okWhenChosen();
}

TrackDialog::~TrackDialog() = default;

int TrackDialog::chosenTrack() const {
  const QModelIndexList rows = ui->Tracks->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return m_numbers[static_cast<std::size_t>(rows.first().row())];
}

}  // namespace tonarik
