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
#include "code_document.h"
#include "dialog_start_folder.h"
#include "entry_composer.h"
#include "file_service.h"
#include "input_formats.h"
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
#include "whole_file_writer.h"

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
const QString CodeFileToOpen =
    QStringLiteral("コードのファイルのようです（コードは「開く」で、MML などは形式を選んで読み込んでください）");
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

// Else by the bytes, through the table of input formats; a code file is
// for 開く, and anything else is refused as what it seems to be.
Expected<MelodyFormat, QString> FormatOf(const ChosenFile& chosen, const QByteArray& bytes) {
  if (auto format = FormatByName(chosen)) return *format;
  const Expected<InputFormat, std::u16string> format = InputFormatOf(
      chosen.path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!format) return Unexpected(QtText(format.error()));
  if (format->isCode()) return Unexpected(CodeFileToOpen);
  return *format->melody;
}

bool IsRecording(const ChosenFile& chosen, const QByteArray& start) {
  const Expected<MelodyFormat, QString> format = FormatOf(chosen, start);
  return format && *format == MelodyFormat::Recording;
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
  // The format is told by the name or the file's start; a recording is then
  // decoded from its file as it is analysed, anything else read whole.
  if (!RunWithProgress(this, ImportDialogTitle, ImportingLabel.arg(QFileInfo(file.path).fileName()),
                       [&](const ProgressReport&) {
                         const std::optional<MelodyFormat> named = FormatByName(file);
                         if (!named || *named == MelodyFormat::Recording) {
                           content = m_files.readFileStart(file.path, static_cast<qint64>(ContentSampleBytes));
                           if (content.failure || IsRecording(file, content.bytes)) return;
                         }
                         content = m_files.readFile(file.path, MaxMelodyFileBytes);
                       }))
    return m_ui->Label7->setText(ImportCancelledStatus);
  if (content.failure) return RefuseImport(this, file.path, *content.failure);
  rememberRecentFile(file.path);
  importMelodyFile(file, content.bytes);
}

void MainWindow::importMelodyFile(const ChosenFile& chosen, const QByteArray& bytes) {
  m_importFileName = chosen.path;
  const auto refuse = [&](const QString& reason) { RefuseImport(this, chosen.path, reason); };
  const Expected<MelodyFormat, QString> format = FormatOf(chosen, bytes);
  if (!format) return refuse(format.error());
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
    connect(&dialog, &TrackDialog::previewRequested, this,
            [this, &choices, &dialog](int number) { previewChoice(choices, number, dialog); });
    connect(&dialog, &TrackDialog::previewStopRequested, this, [this] {
      if (m_play->playback) m_play->playback->stop();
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
  const bool finished =
      RunWithProgress(this, ImportDialogTitle, label, [&](const ProgressReport& report, CancelCheck cancel) {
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
        const ImportChoices choices{chooseOnGuiThread, analysed, cancel};
        melody = *format == MelodyFormat::Recording
                     ? ImportRecordingFile(NativePath(chosen.path), choices)
                     : ImportMelody(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                    *format, choices);
      });
  if (!finished) return m_ui->Label7->setText(ImportCancelledStatus);
  if (!melody) {
    if (melody.error().cancelled) return;
    return refuse(QtText(ImportFailureLine(melody.error())));
  }
  appendImportedMelody(*melody, ImportDialogTitle);
}

// The opening of the one of `number`, heard while the dialog shows that it
// plays; the dialog hears when it is over.
void MainWindow::previewChoice(const MelodyChoices& choices, int number, TrackDialog& dialog) {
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
  if (auto failure = player.play(std::move(opening), tone)) {
    QMessageBox::warning(this, ImportDialogTitle, QStringLiteral("試聴できません: %1").arg(*failure));
    return;
  }
  dialog.showPreviewPlaying(number);
  connect(
      &player, &Playback::finished, &dialog, [&dialog] { dialog.showPreviewPlaying(0); }, Qt::SingleShotConnection);
}

void MainWindow::appendImportedMelody(const ImportedMelody& melody, const QString& title) {
  const ComposedCode composed = ComposeEntries(melody.notes, m_document->isEmpty(), m_document->lastPitch());
  if (!composed.text.empty()) {
    // One edit, so that one undo takes the whole melody away again.
    m_document->edit(title, [&](CodeDocument::Edit& edit) {
      edit.append(QtText(composed.text));
      edit.setLastPitch(composed.lastPitch);
      edit.moveCursorToEnd();
    });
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
