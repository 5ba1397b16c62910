// The File menu's import command: a melody from a MIDI, MML, RTTTL, MusicXML
// or ABC file, or a recording of one sung, hummed or whistled, fitted to the
// phone and appended as code.
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "background_task.h"
#include "dialog_start_folder.h"
#include "entry_composer.h"
#include "file_service.h"
#include "main_window.h"
#include "main_window_play_state.h"
#include "melody_fitting.h"
#include "melody_import.h"
#include "playback.h"
#include "qt_text.h"
#include "recorded_melody.h"
#include "recording_tempo.h"
#include "status_line.h"
#include "tone_renderer.h"
#include "track_dialog.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

const QString ImportDialogTitle = QStringLiteral("楽譜を読み込む");
const QString ImportingLabel = QStringLiteral("%1 を読み込んでいます…");
const QString AnalysingLabel = QStringLiteral("%1 を解析しています…");
const QString ImportCancelledStatus = QStringLiteral("読み込みをキャンセルしました。");
const QString ImportedStatus = QStringLiteral("%1 個の音符を読み込みました（テンポ %2）。");
const QString ImportedStatusTempoChanged =
    QStringLiteral("%1 個の音符を読み込みました（テンポ %2。ファイルでは %3）。");
// The first filter shows every kind, so any melody file can be picked at
// once; then one filter per format, in the order of MelodyFormats.
const QString AllMelodyFilesName = QStringLiteral("すべての楽譜");
constexpr int FirstFormatFilterIndex = 1;
// Far beyond any melody; it keeps a wrong choice from filling the memory.
// A recording is bounded by its ten minutes rather than its size.
constexpr qint64 MaxMelodyFileBytes = qint64{16} * 1024 * 1024;
// 試聴 plays the opening of the chosen one, enough to know it.
constexpr double PreviewSeconds = 15;

QStringList ImportDialogFilters() {
  QStringList filters{QString::fromStdString(FilterTextOfAll(AllMelodyFilesName.toStdString(), MelodyFormats))};
  for (const auto& row : MelodyFormats) filters.append(QString::fromStdString(FilterText(row)));
  return filters;
}

// By the extension; a name without a known one by the chosen filter.
std::optional<MelodyFormat> FormatByName(const ChosenFile& chosen) {
  if (auto format = MelodyFormatOfFileName(chosen.path.toStdString())) return format;
  const int row = chosen.filterIndex - FirstFormatFilterIndex;
  if (row >= 0 && row < static_cast<int>(MelodyFormats.size()))
    return MelodyFormats[static_cast<std::size_t>(row)].format;
  return std::nullopt;
}

// Else by the bytes, and a .txt under the filter for all of them is RTTTL,
// the only kind saved so.
std::optional<MelodyFormat> FormatOf(const ChosenFile& chosen, const QByteArray& bytes) {
  if (auto format = FormatByName(chosen)) return format;
  if (bytes.startsWith("MThd")) return MelodyFormat::Midi;
  if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("<?xml")) return MelodyFormat::MusicXml;
  if (chosen.path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) return MelodyFormat::Rtttl;
  return std::nullopt;
}

// The ones with notes, the ones worth a choice.
std::vector<MelodyChoice> WithNotes(const std::vector<MelodyChoice>& choices) {
  std::vector<MelodyChoice> kept;
  for (const MelodyChoice& choice : choices)
    if (choice.noteCount > 0) kept.push_back(choice);
  return kept;
}

// The code text stays as it was whatever goes wrong, so nothing is lost.
void RefuseImport(QWidget* parent, const QString& path, const QString& reason) {
  QMessageBox::warning(
      parent, ImportDialogTitle,
      QStringLiteral("楽譜を読み込めませんでした。\n%1\n%2").arg(QDir::toNativeSeparators(path), reason));
}

}  // namespace

void MainWindow::importMelody() {
  // The first import starts where the save dialog would; later ones where
  // the last melody came from.
  const QString folder =
      m_importFileName.isEmpty() ? DialogStartFolder(m_saveFileName) : QFileInfo(m_importFileName).absolutePath();
  const auto chosen = m_files.askOpenFileName(this, ImportDialogTitle, ImportDialogFilters(), folder);
  if (!chosen) return;
  importMelodyAt(*chosen);
}

void MainWindow::importMelodyAt(const ChosenFile& file) {
  m_importFileName = file.path;
  FileContent content;
  if (!RunWithProgress(this, ImportDialogTitle, ImportingLabel.arg(QFileInfo(file.path).fileName()),
                       [&](const ProgressReport&) {
                         const bool recording = FormatByName(file) == MelodyFormat::Recording;
                         content = m_files.readFile(
                             file.path, recording ? static_cast<qint64>(MaxRecordingFileBytes) : MaxMelodyFileBytes);
                       }))
    return m_ui->Label7->setText(ImportCancelledStatus);
  if (content.failure) return RefuseImport(this, file.path, *content.failure);
  rememberRecentFile(file.path);
  importMelodyFile(file, content.bytes);
}

void MainWindow::importMelodyFile(const ChosenFile& chosen, const QByteArray& bytes) {
  m_importFileName = chosen.path;
  const auto refuse = [&](const QString& reason) { RefuseImport(this, chosen.path, reason); };
  const std::optional<MelodyFormat> format = FormatOf(chosen, bytes);
  if (!format) return refuse(QStringLiteral("MIDI、MML、RTTTL、MusicXML、ABC、録音のどれの形式か分かりません"));
  // A recording asks for the tempo its rhythm goes onto before the analysis.
  RecordingChoices recording;
  if (*format == MelodyFormat::Recording) {
    RecordingTempoDialog tempoDialog(playbackTempoBpm(), this);
    if (tempoDialog.exec() != QDialog::Accepted) return;
    recording.tempoBpm = tempoDialog.tempo();
  }

  // The user picks the track, part or tune when more than one has notes,
  // may hear each first, and may cancel.
  const auto choose = [this](const MelodyChoices& choices) -> Expected<int, ImportFailure> {
    const std::vector<MelodyChoice> listed = WithNotes(choices.choices);
    if (listed.size() <= 1) return choices.proposed;
    TrackDialog dialog(choices.kind, listed, choices.proposed, this);
    connect(&dialog, &TrackDialog::previewRequested, this, [this, &choices](int number) {
      const Expected<ImportedMelody, ImportFailure> heard = choices.melodyOf(number);
      if (!heard || heard->notes.empty()) return;
      ToneSettings tone = m_play->tone;
      tone.tempoBpm = heard->tempoBpm;
      std::vector<CodeNote> opening;
      const std::vector<EntryTiming> timeline = Timeline(heard->notes, tone);
      for (std::size_t i = 0; i < heard->notes.size(); ++i)
        if (timeline[i].firstSample < static_cast<std::int64_t>(PreviewSeconds * tone.sampleRate))
          opening.push_back(heard->notes[i]);
      Playback& player = playback();
      player.stop();
      m_play->soundingEntries.clear();
      if (auto failure = player.play(std::move(opening), tone))
        QMessageBox::warning(this, ImportDialogTitle, QStringLiteral("試聴できません: %1").arg(*failure));
    });
    const int answer = dialog.exec();
    if (m_play->playback) m_play->playback->stop();
    if (answer != QDialog::Accepted) return Unexpected(ImportFailure{{}, {}, {}, true});
    return dialog.chosenTrack();
  };
  // Read and fitted off the GUI thread; the choice is asked on it, with the
  // progress dialog out of the way meanwhile.
  Expected<ImportedMelody, ImportFailure> melody = Unexpected(ImportFailure{{}, {}, {}, true});
  const QString label =
      (*format == MelodyFormat::Recording ? AnalysingLabel : ImportingLabel).arg(QFileInfo(chosen.path).fileName());
  const bool finished = RunWithProgress(this, ImportDialogTitle, label, [&](const ProgressReport& report) {
    const MelodyChooser chooseOnGuiThread = [&](const MelodyChoices& choices) -> Expected<int, ImportFailure> {
      Expected<int, ImportFailure> answer = Unexpected(ImportFailure{{}, {}, {}, true});
      report(WaitingForTheUser);
      QMetaObject::invokeMethod(
          this, [&] { answer = choose(choices); }, Qt::BlockingQueuedConnection);
      report(0);
      return answer;
    };
    RecordingChoices analysed = recording;
    analysed.progress = report;
    melody = ImportMelody(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *format,
                          ImportChoices{chooseOnGuiThread, analysed});
  });
  if (!finished) return m_ui->Label7->setText(ImportCancelledStatus);
  if (!melody) {
    if (melody.error().cancelled) return;
    return refuse(QtText(ImportFailureLine(melody.error())));
  }
  appendImportedMelody(*melody, ImportDialogTitle);
}

void MainWindow::appendImportedMelody(const ImportedMelody& melody, const QString& title) {
  const ComposedCode composed = ComposeEntries(melody.notes, IsCodeTextEmpty(*m_ui->Text1->document()), m_lastPitch);
  if (!composed.text.empty()) {
    // One edit, so that one undo takes the whole melody away again.
    AppendCodePiece(m_codeTextEnd, QtText(composed.text));
    m_ui->Text1->setTextCursor(m_codeTextEnd);
    m_ui->Text1->ensureCursorVisible();
    // After the Change handler has run for the appended code.
    m_lastPitch = composed.lastPitch;
  }
  const FittingReport& report = melody.report;
  setPlaybackTempo(melody.tempoBpm);
  // The tempo that now plays, and the file's own where it had to be rounded
  // or brought into the range.
  const QString fileTempo = QtText(TempoText(report.tempoBpm));
  const QString tempo = QString::number(playbackTempoBpm());
  QStringList lines;
  for (const std::u16string& line : ReportLines(report)) lines.append(QtText(line));
  // The report stays behind the status line's 「詳細」 after its message is closed.
  m_status->show(tempo == fileTempo ? ImportedStatus.arg(report.notesRead).arg(tempo)
                                    : ImportedStatusTempoChanged.arg(report.notesRead).arg(tempo, fileTempo),
                 title, lines.join(u'\n'));
  if (AnythingAdjusted(report)) {
    QMessageBox::information(this, title,
                             QStringLiteral("電話機で入力できるように直しました。\n\n") + lines.join(u'\n'));
  }
}

}  // namespace tonarik
