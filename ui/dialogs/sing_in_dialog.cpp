// The 歌って入力 dialog.
#include "sing_in_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "audio_input.h"
#include "background_task.h"
#include "code_note.h"
#include "entry_composer.h"
#include "melody_fitting.h"
#include "note_composer.h"
#include "note_tables.h"
#include "recorded_melody.h"
#include "recording_tempo.h"
#include "sound_output.h"
#include "tone_renderer.h"

namespace tonarik {
namespace {

const QString Title = QStringLiteral("歌って入力");
const QString RecordText = QStringLiteral("録音(&R)");
const QString StopText = QStringLiteral("停止(&S)");
const QString TakeText = QStringLiteral("取り込む(&I)");
const QString CloseText = QStringLiteral("閉じる");
const QString ReadyStatus =
    QStringLiteral("録音を押すと合図が4回鳴ります。そのあとに歌い、終わったら停止を押してください。");
const QString CountInStatus = QStringLiteral("合図 %1/4 …");
const QString RecordingStatus = QStringLiteral("録音しています… %1 秒");
const QString NoClicksStatus = QStringLiteral("合図の音を出せません（%1）。4拍待ってから歌ってください。");
const QString AnalysingLabel = QStringLiteral("録音を解析しています…");
const QString CancelledStatus = QStringLiteral("録音の解析をキャンセルしました。");
const QString FoundStatus = QStringLiteral("%1 個の音符が見つかりました（テンポ %2%3）。取り込むでコードに加えます。");
const QString EstimatedMark = QStringLiteral("、推定");
const QString MeterName = QStringLiteral("入力の大きさ");
const QString CodeViewName = QStringLiteral("聞き取ったコード");
const QString InputStoppedStatus = QStringLiteral("録音が途中で止まりました（%1）。");

constexpr int PollMilliseconds = 30;
constexpr int Clicks = 4;
// The meter's scale: from this far under full scale to full scale.
constexpr double MeterFloorDb = -60;

// A click: a high ド as a 16th, then the rest of the beat.
std::vector<CodeNote> CountInNotes() {
  std::vector<CodeNote> notes;
  for (int click = 0; click < Clicks; ++click) {
    notes.push_back({0, 0, 2, 3});
    notes.push_back({PitchRest, 0, 0, 1});
  }
  return notes;
}

}  // namespace

SingInDialog::SingInDialog(AudioInput& input, AudioOutput& output, int tempoBpm, QWidget* parent)
    : QDialog(parent), m_input(input), m_output(output), m_tempo(new RecordingTempoField(tempoBpm, this)),
      m_meter(new QProgressBar(this)), m_status(new QLabel(ReadyStatus, this)), m_code(new QPlainTextEdit(this)),
      m_recordButton(new QPushButton(RecordText, this)), m_stopButton(new QPushButton(StopText, this)),
      m_takeButton(new QPushButton(TakeText, this)), m_poll(new QTimer(this)) {
  setWindowTitle(Title);
  m_tempo->setObjectName(QStringLiteral("tempoField"));
  m_meter->setObjectName(QStringLiteral("levelMeter"));
  m_meter->setRange(0, static_cast<int>(-MeterFloorDb));
  m_meter->setTextVisible(false);
  m_meter->setAccessibleName(MeterName);
  m_status->setObjectName(QStringLiteral("statusLabel"));
  m_status->setWordWrap(true);
  m_code->setObjectName(QStringLiteral("codeView"));
  m_code->setReadOnly(true);
  m_code->setAccessibleName(CodeViewName);
  m_recordButton->setObjectName(QStringLiteral("recordButton"));
  m_stopButton->setObjectName(QStringLiteral("stopButton"));
  m_takeButton->setObjectName(QStringLiteral("takeButton"));
  m_stopButton->setEnabled(false);
  m_takeButton->setEnabled(false);

  // In the order they are used: 録音 and 停止, then 取り込む or 閉じる.
  auto* close = new QPushButton(CloseText, this);
  close->setObjectName(QStringLiteral("closeButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_recordButton);
  buttons->addWidget(m_stopButton);
  buttons->addStretch();
  buttons->addWidget(m_takeButton);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tempo);
  layout->addWidget(m_meter);
  layout->addWidget(m_status);
  layout->addWidget(m_code);
  layout->addLayout(buttons);
  resize(520, 300);

  connect(m_recordButton, &QPushButton::clicked, this, &SingInDialog::record);
  connect(m_stopButton, &QPushButton::clicked, this, &SingInDialog::finish);
  connect(m_takeButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_poll, &QTimer::timeout, this, &SingInDialog::poll);
  m_poll->setInterval(PollMilliseconds);
}

SingInDialog::~SingInDialog() {
  m_output.stop();
  m_input.stop();
}

std::optional<QString> SingInDialog::openInput() {
  if (auto failure = m_input.start()) return failure;
  m_poll->start();
  return std::nullopt;
}

void SingInDialog::record() {
  m_melody.reset();
  m_code->clear();
  m_takeButton->setEnabled(false);
  m_recordButton->setEnabled(false);
  m_stopButton->setEnabled(true);
  m_tempo->setEnabled(false);
  m_recorded.clear();
  // What the input heard before 録音 is no part of the recording.
  m_input.takeSamples();
  const int tempo = m_tempo->boxTempo();
  m_countInTotal = std::llround(Clicks * 60.0 / tempo * m_input.sampleRate());
  m_countInLeft = m_countInTotal;
  m_stage = Stage::CountingIn;
  m_status->setText(CountInStatus.arg(1));
  const std::optional<QString> failure =
      m_output.start(ToneStream(CountInNotes(), {tempo, Waveform::Square, DefaultSampleRate}));
  m_clicksSound = !failure;
  if (failure) m_status->setText(NoClicksStatus.arg(*failure));
}

void SingInDialog::poll() {
  std::vector<float> samples = m_input.takeSamples();
  showLevel(samples);
  if (auto failure = m_input.failure()) {
    m_poll->stop();
    m_stage = Stage::Listening;
    m_output.stop();
    m_status->setText(InputStoppedStatus.arg(*failure));
    m_recordButton->setEnabled(false);
    m_stopButton->setEnabled(false);
    return;
  }
  if (m_stage == Stage::CountingIn) {
    // The count-in's length of the input is dropped: the clicks, heard by a
    // microphone, are no part of the melody.
    const auto dropped =
        static_cast<std::size_t>(std::min<std::int64_t>(m_countInLeft, static_cast<std::int64_t>(samples.size())));
    m_countInLeft -= static_cast<std::int64_t>(dropped);
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(dropped));
    if (m_countInLeft > 0) {
      const auto click = 1 + (m_countInTotal - m_countInLeft) * Clicks / std::max<std::int64_t>(1, m_countInTotal);
      if (m_clicksSound) m_status->setText(CountInStatus.arg(click));
      return;
    }
    m_stage = Stage::Recording;
  }
  if (m_stage != Stage::Recording) return;
  m_recorded.insert(m_recorded.end(), samples.begin(), samples.end());
  const double seconds = static_cast<double>(m_recorded.size()) / std::max(1, m_input.sampleRate());
  m_status->setText(RecordingStatus.arg(static_cast<int>(seconds)));
  if (seconds >= LongestRecordingSeconds) finish();
}

void SingInDialog::showLevel(const std::vector<float>& samples) {
  if (samples.empty()) return;
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  const double db = peak > 0 ? 20 * std::log10(peak) : MeterFloorDb;
  m_meter->setValue(static_cast<int>(std::clamp(db - MeterFloorDb, 0.0, -MeterFloorDb)));
}

void SingInDialog::finish() {
  if (m_stage == Stage::Listening) return;
  const bool recorded = m_stage == Stage::Recording;
  std::vector<float> rest = m_input.takeSamples();
  if (recorded) m_recorded.insert(m_recorded.end(), rest.begin(), rest.end());
  m_output.stop();
  m_stage = Stage::Listening;
  m_stopButton->setEnabled(false);
  m_recordButton->setEnabled(true);
  m_tempo->setEnabled(true);
  std::vector<float> samples;
  samples.swap(m_recorded);
  analyse(std::move(samples));
}

void SingInDialog::analyse(std::vector<float> samples) {
  const MonoAudio audio{std::move(samples), std::max(1, m_input.sampleRate())};
  const std::optional<double> tempo = m_tempo->tempo();
  std::optional<Expected<ImportedMelody, ImportFailure>> result;
  const bool finished = RunWithProgress(this, Title, AnalysingLabel, [&](const ProgressReport& report) {
    result = ImportRecording(audio, {tempo, report});
  });
  if (!finished || !result || (!*result && result->error().cancelled)) {
    m_status->setText(CancelledStatus);
    return;
  }
  if (!*result) {
    m_status->setText(QString::fromStdU16String(ImportFailureLine(result->error())));
    return;
  }
  m_melody = std::move(**result);
  m_code->setPlainText(QString::fromStdU16String(ComposeEntries(m_melody->notes, true, NoLastPitch).text));
  const FittingReport& report = m_melody->report;
  // The status says the tempo was estimated; any other line of the
  // analysis (a note whose octave may be wrong) follows it.
  QString status = FoundStatus.arg(report.notesRead)
                       .arg(QString::fromStdU16String(TempoText(report.tempoBpm)))
                       .arg(tempo ? QString() : EstimatedMark);
  for (const std::u16string& warning : report.warnings)
    if (warning != TempoEstimatedWarning) status += u'\n' + QString::fromStdU16String(warning);
  m_status->setText(status);
  m_takeButton->setEnabled(true);
  m_takeButton->setDefault(true);
}

}  // namespace tonarik
