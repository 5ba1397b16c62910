// The 電話機の演奏を確かめる dialog.
#include "playing_check_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "audio_file.h"
#include "audio_input.h"
#include "background_task.h"
#include "file_formats.h"
#include "file_service.h"
#include "playing_report.h"
#include "recorded_melody.h"

namespace tonarik {
namespace {

const QString Title = QStringLiteral("電話機の演奏を確かめる");
const QString RecordText = QStringLiteral("録音(&R)");
const QString StopText = QStringLiteral("停止(&S)");
const QString FileText = QStringLiteral("録音ファイルから(&F)...");
const QString CloseText = QStringLiteral("閉じる");
const QString FileDialogTitle = QStringLiteral("電話機の演奏の録音を開く");
const QString ReadyStatus = QStringLiteral(
    "録音を押してから電話機でメロディを再生してください。音が始まると録音し、停止か 3 秒の無音で終わります。");
const QString NoInputStatus = QStringLiteral("録音する装置が見つかりません（%1）。録音ファイルから確かめられます。");
const QString WaitingStatus = QStringLiteral("電話機の音を待っています…");
const QString RecordingStatus = QStringLiteral("録音しています… %1 秒");
const QString InputStoppedStatus = QStringLiteral("録音が途中で止まりました（%1）。");
const QString AnalysingLabel = QStringLiteral("録音を聞き取っています…");
const QString CancelledStatus = QStringLiteral("録音の解析をキャンセルしました。");
const QString UnreadableStatus = QStringLiteral("%1: %2");
const QString TempoNote = QStringLiteral("（電話機のテンポ 約 %1）");
// 「12番目（1行40列）: 3×2 のところを 3×3 と押したようです」
const QString DifferenceItem = QStringLiteral("%1番目（%2行%3列）: %4");

constexpr int PollMilliseconds = 30;
constexpr double MeterFloorDb = -60;
// The first sound starts the recording, and this long a silence ends it.
constexpr double SoundDb = -40;
constexpr double SilenceSecondsToStop = 3;

double PeakDb(const std::vector<float>& samples) {
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  return peak > 0 ? 20 * std::log10(peak) : MeterFloorDb;
}

}  // namespace

PlayingCheckDialog::PlayingCheckDialog(AudioInput& input, FileService& files, CodeReading reading,
                                       std::u16string codeText, QWidget* parent)
    : QDialog(parent), m_input(input), m_files(files), m_reading(std::move(reading)), m_codeText(std::move(codeText)),
      m_meter(new QProgressBar(this)), m_status(new QLabel(ReadyStatus, this)), m_differences(new QListWidget(this)),
      m_recordButton(new QPushButton(RecordText, this)), m_stopButton(new QPushButton(StopText, this)),
      m_fileButton(new QPushButton(FileText, this)), m_poll(new QTimer(this)) {
  setWindowTitle(Title);
  m_meter->setObjectName(QStringLiteral("levelMeter"));
  m_meter->setRange(0, static_cast<int>(-MeterFloorDb));
  m_meter->setTextVisible(false);
  m_status->setObjectName(QStringLiteral("statusLabel"));
  m_status->setWordWrap(true);
  m_differences->setObjectName(QStringLiteral("differenceList"));
  m_recordButton->setObjectName(QStringLiteral("recordButton"));
  m_stopButton->setObjectName(QStringLiteral("stopButton"));
  m_fileButton->setObjectName(QStringLiteral("fileButton"));
  m_stopButton->setEnabled(false);

  auto* close = new QPushButton(CloseText, this);
  close->setObjectName(QStringLiteral("closeButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_recordButton);
  buttons->addWidget(m_stopButton);
  buttons->addWidget(m_fileButton);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_meter);
  layout->addWidget(m_status);
  layout->addWidget(m_differences);
  layout->addLayout(buttons);
  resize(560, 340);

  connect(m_recordButton, &QPushButton::clicked, this, &PlayingCheckDialog::record);
  connect(m_stopButton, &QPushButton::clicked, this, &PlayingCheckDialog::finish);
  connect(m_fileButton, &QPushButton::clicked, this, &PlayingCheckDialog::chooseFile);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_poll, &QTimer::timeout, this, &PlayingCheckDialog::poll);
  connect(m_differences, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_comparison && row >= 0 && row < static_cast<int>(m_comparison->differences.size()))
      emit entryChosen(static_cast<int>(m_comparison->differences[static_cast<std::size_t>(row)].entry));
  });
  m_poll->setInterval(PollMilliseconds);
}

PlayingCheckDialog::~PlayingCheckDialog() { m_input.stop(); }

std::optional<QString> PlayingCheckDialog::openInput() {
  if (auto failure = m_input.start()) {
    m_recordButton->setEnabled(false);
    m_status->setText(NoInputStatus.arg(*failure));
    return failure;
  }
  m_poll->start();
  return std::nullopt;
}

void PlayingCheckDialog::record() {
  m_recorded.clear();
  m_silentSeconds = 0;
  // What the input heard before 録音 is no part of the recording.
  m_input.takeSamples();
  m_stage = Stage::Waiting;
  m_recordButton->setEnabled(false);
  m_fileButton->setEnabled(false);
  m_stopButton->setEnabled(true);
  m_status->setText(WaitingStatus);
}

void PlayingCheckDialog::poll() {
  std::vector<float> samples = m_input.takeSamples();
  const double level = PeakDb(samples);
  if (!samples.empty()) m_meter->setValue(static_cast<int>(std::clamp(level - MeterFloorDb, 0.0, -MeterFloorDb)));
  if (auto failure = m_input.failure()) {
    m_poll->stop();
    m_stage = Stage::Listening;
    m_status->setText(InputStoppedStatus.arg(*failure));
    m_recordButton->setEnabled(false);
    m_stopButton->setEnabled(false);
    m_fileButton->setEnabled(true);
    return;
  }
  if (m_stage == Stage::Listening || samples.empty()) return;
  const float sound = static_cast<float>(std::pow(10.0, SoundDb / 20));
  const auto loud = [sound](float sample) { return std::abs(sample) >= sound; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  if (m_stage == Stage::Waiting) {
    // The recording starts at the first sound.
    if (first == samples.end()) return;
    samples.erase(samples.begin(), first);
    m_stage = Stage::Recording;
  }
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  const auto quietTail = static_cast<double>(last - samples.rbegin());
  const double rate = std::max(1, m_input.sampleRate());
  m_silentSeconds = last == samples.rend() ? m_silentSeconds + quietTail / rate : quietTail / rate;
  m_recorded.insert(m_recorded.end(), samples.begin(), samples.end());
  const double seconds = static_cast<double>(m_recorded.size()) / rate;
  m_status->setText(RecordingStatus.arg(static_cast<int>(seconds)));
  if (m_silentSeconds >= SilenceSecondsToStop || seconds >= LongestRecordingSeconds) finish();
}

void PlayingCheckDialog::finish() {
  if (m_stage == Stage::Listening) return;
  if (m_stage == Stage::Recording) {
    std::vector<float> rest = m_input.takeSamples();
    m_recorded.insert(m_recorded.end(), rest.begin(), rest.end());
  }
  m_stage = Stage::Listening;
  m_stopButton->setEnabled(false);
  m_recordButton->setEnabled(true);
  m_fileButton->setEnabled(true);
  std::vector<float> samples;
  samples.swap(m_recorded);
  checkRecording(std::move(samples), m_input.sampleRate());
}

void PlayingCheckDialog::chooseFile() {
  const auto& row = MelodyFormats[static_cast<std::size_t>(MelodyFormat::Recording)];
  const auto chosen =
      m_files.askOpenFileName(this, FileDialogTitle, {QString::fromStdString(FilterText(row))}, m_fileFolder);
  if (!chosen) return;
  m_fileFolder = chosen->path;
  const FileContent content = m_files.readFile(chosen->path, static_cast<qint64>(MaxRecordingFileBytes));
  const QString name = QFileInfo(chosen->path).fileName();
  if (content.failure) {
    m_status->setText(UnreadableStatus.arg(name, *content.failure));
    return;
  }
  auto audio = DecodeAudio(std::string_view(content.bytes.constData(), static_cast<std::size_t>(content.bytes.size())));
  if (!audio) {
    m_status->setText(UnreadableStatus.arg(name, QString::fromStdString(audio.error())));
    return;
  }
  checkRecording(std::move(audio->samples), audio->sampleRate);
}

void PlayingCheckDialog::checkRecording(std::vector<float> samples, int sampleRate) {
  const MonoAudio audio{std::move(samples), std::max(1, sampleRate)};
  std::vector<CodeNote> notes;
  notes.reserve(m_reading.entries.size());
  for (const CodeEntry& entry : m_reading.entries) notes.push_back(entry.note);
  std::optional<Expected<PlayingComparison, std::string>> checked;
  const bool finished = RunWithProgress(
      this, Title, AnalysingLabel, [&](const ProgressReport& report) { checked = CheckPlaying(notes, audio, report); });
  if (!finished || !checked) {
    m_status->setText(CancelledStatus);
    return;
  }
  if (!*checked) {
    m_status->setText(QString::fromStdString(checked->error()));
    return;
  }
  m_comparison = std::move(**checked);
  showComparison();
}

void PlayingCheckDialog::showComparison() {
  m_differences->clear();
  QString status = QString::fromStdU16String(VerdictText(*m_comparison));
  if (const double bpm = PhoneTempoBpm(*m_comparison); bpm > 0) status += TempoNote.arg(std::lround(bpm));
  m_status->setText(status);
  std::vector<int> entries;
  for (const PlayingDifference& difference : m_comparison->differences) {
    const std::size_t offset =
        difference.entry < m_reading.entries.size() ? m_reading.entries[difference.entry].range.first : 0;
    const TextPlace place = PlaceInText(m_codeText, offset);
    m_differences->addItem(DifferenceItem.arg(difference.entry + 1)
                               .arg(place.line)
                               .arg(place.column)
                               .arg(QString::fromStdU16String(difference.message)));
    entries.push_back(static_cast<int>(difference.entry));
  }
  emit compared(entries);
}

}  // namespace tonarik
