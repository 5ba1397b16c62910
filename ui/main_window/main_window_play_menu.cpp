// The 演奏 menu: play the code text with the sounding entry highlighted,
// stop, the tempo and the timbre, and the melody written as an audio file.
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "audio_file.h"
#include "background_task.h"
#include "code_document.h"
#include "code_reader.h"
#include "dialog_start_folder.h"
#include "file_service.h"
#include "main_window.h"
#include "main_window_play_state.h"
#include "playback.h"
#include "status_line.h"
#include "system_error_text.h"
#include "timbres.h"
#include "ui_form1.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

const QString NoDeviceTitle = QStringLiteral("再生");
const QString NoDeviceMessage = QStringLiteral("音を出す装置が見つかりません。\n%1");
const QString SoundStoppedMessage = QStringLiteral("音が途中で止まりました。\n%1");
const QString NothingToPlay = QStringLiteral("再生する音符がありません。");
const QString NothingSelectedToPlay = QStringLiteral("選択した範囲に音符がありません。");
const QString NothingToExport = QStringLiteral("書き出す音符がありません。");

const QString TempoTitle = QStringLiteral("テンポ");
const QString TempoLabel = QStringLiteral("テンポ（1分間の4分音符の数、%1～%2）:");
const QString TempoOutOfRangeMessage = QStringLiteral("テンポ %1 は使えません。%2～%3 で入れてください。");
// Shown where the last import told its file's tempo, which no longer holds.
const QString TempoSetStatus = QStringLiteral("テンポを %1 にしました（再生と書き出しに使います）。");

const QString ExportTitle = QStringLiteral("音声ファイルに書き出す");
const QString ExportFailedMessage = QStringLiteral("音声ファイルを書き出せませんでした。\n%1\n%2");
const QString DefaultExportName = QStringLiteral("tonarik.wav");
const QString ExportingLabel = QStringLiteral("%1 に書き出しています…");
const QString ExportedStatus = QStringLiteral("%1 に書き出しました。");
const QString ExportCancelledStatus = QStringLiteral("書き出しをキャンセルしました。");

// One filter per row of AudioFormats, in its order.
QStringList ExportFilters() {
  QStringList filters;
  for (const auto& row : AudioFormats) filters.append(QString::fromStdString(FilterText(row)));
  return filters;
}

std::vector<CodeNote> NotesOf(const CodeReading& reading) {
  std::vector<CodeNote> notes;
  notes.reserve(reading.entries.size());
  for (const CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  return notes;
}

bool Inside(const TextRange& range, int selectionStart, int selectionEnd) {
  return range.first >= static_cast<std::size_t>(selectionStart) && range.last < static_cast<std::size_t>(selectionEnd);
}

// The row of the timbre whose menu item reads `text`, or nothing.
const TimbreRow* TimbreShownAs(const QString& text) {
  for (const TimbreRow& row : Timbres)
    if (text == QString::fromUtf8(row.shownName.data(), static_cast<qsizetype>(row.shownName.size()))) return &row;
  return nullptr;
}

bool Overlaps(const TextRange& range, int selectionStart, int selectionEnd) {
  return range.last >= static_cast<std::size_t>(selectionStart) && range.first < static_cast<std::size_t>(selectionEnd);
}

}  // namespace

void MainWindow::setUpPlayMenu() {
  m_play = std::make_unique<MainWindowPlayState>();
  auto* timbres = new QActionGroup(this);
  timbres->setExclusive(true);
  // The form's items of the 音色 menu are the rows of the table of
  // timbres, by their texts.
  for (QAction* action : m_ui->Wav->actions()) {
    const TimbreRow* row = TimbreShownAs(action->text());
    if (!row) continue;
    timbres->addAction(action);
    connect(action, &QAction::triggered, this, [this, waveform = row->waveform] { m_play->tone.waveform = waveform; });
  }
}

Playback& MainWindow::playback() {
  if (!m_play->playback) {
    if (!m_play->output) {
      m_play->systemOutput = MakeSystemAudioOutput();
      m_play->output = m_play->systemOutput.get();
    }
    // A child of the window as well, so that it stands in the window's object
    // tree; the play state deletes it before the window would.
    m_play->playback = std::make_unique<Playback>(*m_play->output, this);
    Playback* player = m_play->playback.get();
    connect(player, &Playback::soundingEntryChanged, this, &MainWindow::showSoundingEntry);
    connect(player, &Playback::finished, this, [this] {
      showSoundingEntry(-1);
      // Queued, so that the melody that ended is gone before it sounds again.
      if (!m_play->loopEntries.empty())
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (!m_play->loopEntries.empty() && !m_play->playback->isPlaying()) playEntries(m_play->loopEntries);
            },
            Qt::QueuedConnection);
    });
    connect(player, &Playback::error, this, [this](const QString& reason) {
      m_play->loopEntries.clear();
      QMessageBox::warning(this, NoDeviceTitle, SoundStoppedMessage.arg(reason));
    });
  }
  return *m_play->playback;
}

void MainWindow::play() {
  const CodeReading& reading = m_document->reading();
  const QTextCursor selection = m_ui->Text1->textCursor();
  const bool selected = selection.hasSelection();
  const auto selectionStart = static_cast<int>(m_document->codeOffset(selection.selectionStart()));
  const auto selectionEnd = static_cast<int>(m_document->codeOffset(selection.selectionEnd()));

  std::vector<CodeNote> notes;
  std::vector<int> entries;
  for (std::size_t i = 0; i < reading.entries.size(); ++i) {
    const CodeEntry& entry = reading.entries[i];
    if (selected && !Inside(entry.range, selectionStart, selectionEnd)) continue;
    notes.push_back(entry.note);
    entries.push_back(static_cast<int>(i));
  }
  std::vector<CodeProblem> problems;
  for (const CodeProblem& problem : reading.problems)
    if (!selected || Overlaps(problem.range, selectionStart, selectionEnd)) problems.push_back(problem);
  showProblems(problems, notes.empty() ? (selected ? NothingSelectedToPlay : NothingToPlay) : QString());

  m_play->loopEntries.clear();
  if (notes.empty()) {
    if (m_play->playback) m_play->playback->stop();
    return;
  }
  Playback& player = playback();
  // Starting again ends the melody before; its end clears the highlight,
  // not the ranges of the new one.
  player.stop();
  m_play->soundingEntries = std::move(entries);
  if (auto failure = player.play(std::move(notes), m_play->tone)) {
    m_play->soundingEntries.clear();
    QMessageBox::warning(this, NoDeviceTitle, NoDeviceMessage.arg(*failure));
  }
}

void MainWindow::soundEntry(int entry) {
  const auto& entries = m_document->reading().entries;
  if (entry < 0 || entry >= static_cast<int>(entries.size())) return;
  m_play->loopEntries.clear();
  Playback& player = playback();
  player.stop();
  // The guide marks its entry itself; no amber mark for a step.
  m_play->soundingEntries.clear();
  // A status, not a message box: the next step would bring it back at once.
  if (auto failure = player.play({entries[static_cast<std::size_t>(entry)].note}, m_play->tone))
    m_ui->Label7->setText(NoDeviceMessage.arg(*failure).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void MainWindow::stop() {
  m_play->loopEntries.clear();
  if (m_play->playback) m_play->playback->stop();
}

bool MainWindow::playEntries(std::vector<int> entries) {
  const auto& all = m_document->reading().entries;
  std::vector<CodeNote> notes;
  notes.reserve(entries.size());
  for (const int entry : entries) notes.push_back(all[static_cast<std::size_t>(entry)].note);
  Playback& player = playback();
  player.stop();
  m_play->soundingEntries = std::move(entries);
  if (auto failure = player.play(std::move(notes), m_play->tone)) {
    m_play->soundingEntries.clear();
    m_play->loopEntries.clear();
    QMessageBox::warning(this, NoDeviceTitle, NoDeviceMessage.arg(*failure));
    return false;
  }
  return true;
}

void MainWindow::playOrStopEntries(int first, int last, bool loop) {
  if (m_play->playback && m_play->playback->isPlaying()) {
    stop();
    return;
  }
  const int count = static_cast<int>(m_document->reading().entries.size());
  if (last < 0 || last >= count) last = count - 1;
  first = std::max(first, 0);
  if (first > last) {
    m_ui->Label7->setText(NothingToPlay);
    return;
  }
  std::vector<int> entries(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) entries[static_cast<std::size_t>(i - first)] = i;
  m_play->loopEntries = loop ? entries : std::vector<int>{};
  playEntries(std::move(entries));
}

void MainWindow::askTempo() {
  // The box takes any number, so that one outside the range is refused
  // where the user sees it instead of being cut to the nearest end.
  int proposed = m_play->tone.tempoBpm;
  for (;;) {
    bool accepted = false;
    const int tempo =
        QInputDialog::getInt(this, TempoTitle, TempoLabel.arg(MinTempoBpm).arg(MaxTempoBpm), proposed,
                             std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max(), 1, &accepted);
    if (!accepted) return;
    if (tempo >= MinTempoBpm && tempo <= MaxTempoBpm) {
      m_play->tone.tempoBpm = tempo;
      m_ui->Label7->setText(TempoSetStatus.arg(tempo));
      return;
    }
    QMessageBox::warning(this, TempoTitle, TempoOutOfRangeMessage.arg(tempo).arg(MinTempoBpm).arg(MaxTempoBpm));
    proposed = tempo;
  }
}

void MainWindow::exportAudio() {
  const CodeReading& reading = m_document->reading();
  showProblems(reading.problems, reading.entries.empty() ? NothingToExport : QString());
  if (reading.entries.empty()) return;

  const auto chosen = m_files.askSaveFileNameFiltered(this, ExportTitle, ExportFilters(), exportProposal());
  if (!chosen) return;

  // The extension typed decides when it names one of the formats; else the
  // chosen filter does, and gives its extension to a name that has none.
  QString path = chosen->path;
  std::optional<AudioFileFormat> format = AudioFormatOfPath(NativePath(path));
  if (!format) {
    const auto& row =
        AudioFormats[static_cast<std::size_t>(std::clamp<int>(chosen->filterIndex, 0, AudioFormats.size() - 1))];
    format = row.format;
    if (QFileInfo(path).suffix().isEmpty()) path += QString::fromUtf8(row.extensions.front());
  }
  m_play->exportFileName = path;

  const std::vector<CodeNote> notes = NotesOf(reading);
  const ToneSettings tone = m_play->tone;
  std::optional<QString> failure;
  bool finished = true;
  try {
    // Refused before any waiting: a WAV file too long for its header.
    if (const auto allowed = AudioFileAllowed(notes, tone, *format); !allowed) {
      failure = QString::fromStdString(allowed.error());
    } else {
      finished = RunWithProgress(
          this, ExportTitle, ExportingLabel.arg(QFileInfo(path).fileName()), [&](const ProgressReport& report) {
            const auto writer = AudioFileWriter(notes, tone, *format, [&](std::int64_t written, std::int64_t total) {
              return report(static_cast<double>(written) / static_cast<double>(total));
            });
            // Through the file service, as the save goes: one seam for every write.
            if (writer) {
              if (auto written = m_files.writeFileWith(path, *writer); !written) failure = written.error();
            } else
              failure = QString::fromStdString(writer.error());
          });
    }
  } catch (const std::exception& error) {
    failure = QString::fromStdString(ExceptionText(error));
  }
  if (!finished) {
    m_ui->Label7->setText(ExportCancelledStatus);
  } else if (failure) {
    QMessageBox::warning(this, ExportTitle, ExportFailedMessage.arg(QDir::toNativeSeparators(path), *failure));
  } else {
    m_ui->Label7->setText(ExportedStatus.arg(QDir::toNativeSeparators(path)));
  }
}

QString MainWindow::exportProposal() const {
  // Until the first export: tonarik.wav in the folder the save dialog would
  // start in, which follows the code file saved or opened last.
  if (m_play->exportFileName.isEmpty()) return QDir(DialogStartFolder(m_saveFileName)).filePath(DefaultExportName);
  return m_play->exportFileName;
}

void MainWindow::showProblems(const std::vector<CodeProblem>& problems, const QString& statusWithoutProblems) {
  m_document->markProblems(problems);
  QString status = statusWithoutProblems;
  if (!problems.empty()) {
    status = ProblemText(problems.front());
  }
  // A note's sentence stays; only what the last reading said gives way.
  if (!status.isEmpty() || m_ui->Label7->text() == m_play->problemStatus)
    m_status->show(status, ProblemListTitle(), problems.size() > 1 ? ProblemListText(problems) : QString());
  m_play->problemStatus = status;
}

void MainWindow::showSoundingEntry(int index) {
  const bool known = index >= 0 && static_cast<std::size_t>(index) < m_play->soundingEntries.size();
  m_document->setHighlight(CodeDocument::Highlight::Sounding,
                           known ? m_play->soundingEntries[static_cast<std::size_t>(index)] : -1);
}

void MainWindow::stopSoundingOldText() {
  m_play->loopEntries.clear();
  if (m_play->playback) m_play->playback->stop();
  m_play->soundingEntries.clear();
  m_document->setHighlight(CodeDocument::Highlight::Sounding, -1);
}

void MainWindow::setPlaybackTempo(int bpm) { m_play->tone.tempoBpm = bpm; }

int MainWindow::playbackTempoBpm() const { return m_play->tone.tempoBpm; }

}  // namespace tonarik
