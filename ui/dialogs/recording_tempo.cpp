// The tempo of a recording's analysis, as a field and as a dialog.
#include "recording_tempo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "tone_renderer.h"

namespace tonarik {
namespace {

const QString TempoLabel = QStringLiteral("テンポ（1分間の4分音符の数）:");
const QString AutomaticText = QStringLiteral("自動");
const QString AutomaticTip = QStringLiteral("音の出だしからテンポを推定します");
const QString DialogTitle = QStringLiteral("録音のテンポ");
const QString DialogText = QStringLiteral("録音のリズムを合わせるテンポを選んでください。");

}  // namespace

RecordingTempoField::RecordingTempoField(int proposedBpm, QWidget* parent)
    : QWidget(parent), m_box(new QSpinBox(this)), m_automatic(new QCheckBox(AutomaticText, this)) {
  m_box->setObjectName(QStringLiteral("tempoBox"));
  m_box->setRange(MinTempoBpm, MaxTempoBpm);
  m_box->setValue(proposedBpm);
  m_automatic->setObjectName(QStringLiteral("automaticTempo"));
  m_automatic->setToolTip(AutomaticTip);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(TempoLabel, this);
  label->setBuddy(m_box);
  layout->addWidget(label);
  layout->addWidget(m_box);
  layout->addWidget(m_automatic);
  layout->addStretch();
  connect(m_automatic, &QCheckBox::toggled, m_box, &QWidget::setDisabled);
}

int RecordingTempoField::boxTempo() const { return m_box->value(); }

std::optional<double> RecordingTempoField::tempo() const {
  if (m_automatic->isChecked()) return std::nullopt;
  return m_box->value();
}

RecordingTempoDialog::RecordingTempoDialog(int proposedBpm, QWidget* parent)
    : QDialog(parent), m_field(new RecordingTempoField(proposedBpm, this)) {
  setWindowTitle(DialogTitle);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText, this));
  layout->addWidget(m_field);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

}  // namespace tonarik
