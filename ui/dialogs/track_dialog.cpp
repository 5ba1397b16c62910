// The dialog that chooses a file's track, part or tune to bring in.
#include "track_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidgetItem>
#include <algorithm>

#include "general_midi.h"
#include "melody_choice_text.h"
#include "note_names.h"
#include "qt_text.h"
#include "ui_track_dialog.h"

namespace tonarik {
namespace {

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

const QString PreviewButtonText = QStringLiteral("試聴");
const QString StopButtonText = QStringLiteral("停止");
const QString PlayingText = QStringLiteral("%1 を試聴しています");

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

// The list tall enough for RowsShown rows and its header, so a file of a
// dozen tracks needs no scrolling.
void ShowRows(QTableWidget& table, int rows) {
  const int rowHeight = table.verticalHeader()->defaultSectionSize();
  const int height = table.horizontalHeader()->sizeHint().height() + rows * rowHeight + 2 * table.frameWidth() +
                     table.horizontalScrollBar()->sizeHint().height();
  table.setMinimumHeight(height);
}

TrackDialog::TrackDialog(MelodyChoiceKind kind, const std::vector<MelodyChoice>& choices, int defaultNumber,
                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TrackDialog>()), m_kind(kind) {
  ui->setupUi(this);
  const KindTexts texts = TextsOf(kind);
  setWindowTitle(texts.title);
  ui->Prompt->setText(texts.prompt);
  ui->Tracks->horizontalHeaderItem(0)->setText(texts.number);
  ui->Tracks->setRowCount(static_cast<int>(choices.size()));
  int row = 0;
  for (const MelodyChoice& choice : choices) {
    const bool hasNotes = choice.noteCount > 0;
    QString instrument = QtText(JapaneseInstrumentName(choice.instrument));
    if (choice.drums)
      instrument = instrument.isEmpty() ? QStringLiteral("ドラム") : instrument + QStringLiteral("（ドラム）");
    ui->Tracks->setItem(row, 0, Cell(QString::number(choice.number), true));
    ui->Tracks->setItem(row, 1, Cell(QString::fromStdU16String(choice.name), false));
    ui->Tracks->setItem(row, 2, Cell(instrument, false));
    ui->Tracks->setItem(row, 3, Cell(QString::number(choice.noteCount), true));
    ui->Tracks->setItem(row, 4, Cell(hasNotes ? QtText(MidiPitchName(choice.lowestPitch)) : QString(), false));
    ui->Tracks->setItem(row, 5, Cell(hasNotes ? QtText(MidiPitchName(choice.highestPitch)) : QString(), false));
    m_numbers.push_back(choice.number);
    if (choice.number == defaultNumber) ui->Tracks->selectRow(row);
    ++row;
  }
  ui->Tracks->resizeColumnsToContents();
  ShowRows(*ui->Tracks, RowsShown);
  ui->Playing->clear();
  connect(ui->Tracks, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  QPushButton* preview = ui->Buttons->addButton(PreviewButtonText, QDialogButtonBox::ActionRole);
  preview->setObjectName(QStringLiteral("Preview"));
  connect(preview, &QPushButton::clicked, this, [this] {
    if (m_playing != 0) {
      emit previewStopRequested();
      showPreviewPlaying(0);
    } else if (const int number = chosenTrack(); number != 0) {
      emit previewRequested(number);
    }
  });
  // Without a chosen one there is nothing to confirm or to hear.
  const auto okWhenChosen = [this, preview] {
    const bool chosen = !ui->Tracks->selectionModel()->selectedRows().isEmpty();
    ui->Buttons->button(QDialogButtonBox::Ok)->setEnabled(chosen);
    preview->setEnabled(chosen || m_playing != 0);
  };
  connect(ui->Tracks, &QTableWidget::itemSelectionChanged, this, okWhenChosen);
  okWhenChosen();
}

TrackDialog::~TrackDialog() = default;

void TrackDialog::showPreviewPlaying(int number) {
  m_playing = number;
  auto* preview = findChild<QPushButton*>(QStringLiteral("Preview"));
  preview->setText(number != 0 ? StopButtonText : PreviewButtonText);
  if (number == 0) {
    preview->setEnabled(!ui->Tracks->selectionModel()->selectedRows().isEmpty());
    ui->Playing->clear();
  } else {
    preview->setEnabled(true);
    ui->Playing->setText(PlayingText.arg(QtText(ChoiceNumberText(m_kind, number))));
  }
}

int TrackDialog::chosenTrack() const {
  const QModelIndexList rows = ui->Tracks->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return m_numbers[static_cast<std::size_t>(rows.first().row())];
}

}  // namespace tonarik
