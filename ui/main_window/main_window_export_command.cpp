// The File menu's export command: the melody of the code text written as a
// score (MIDI, MusicXML, RTTTL, iMelody, MML or ABC) through the one writer.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "code_document.h"
#include "dialog_start_folder.h"
#include "file_service.h"
#include "main_window.h"
#include "main_window_play_state.h"
#include "qt_text.h"
#include "score_formats.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

const QString ExportDialogTitle = QStringLiteral("楽譜を書き出す");
const QString NothingToExport = QStringLiteral("書き出す音符がありません。");
const QString ExportedStatus = QStringLiteral("%1に書き出しました。");
const QString FailedMessage = QStringLiteral("楽譜を書き出せませんでした。\n%1\n%2");
const QString ReportHeading = QStringLiteral("%1 に合わせて直したところがあります。\n\n");

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The formats this build writes, in the table's order.
std::vector<const FileFormat<ScoreFormat>*> WritableFormats() {
  std::vector<const FileFormat<ScoreFormat>*> rows;
  for (const FileFormat<ScoreFormat>& row : ScoreFormats)
    if (CanWriteScoreFormat(row.format)) rows.push_back(&row);
  return rows;
}

}  // namespace

void MainWindow::exportScore() {
  const CodeReading& reading = m_document->reading();
  showProblems(reading.problems, reading.entries.empty() ? NothingToExport : QString());
  if (reading.entries.empty()) return;

  const std::vector<const FileFormat<ScoreFormat>*> formats = WritableFormats();
  QStringList filters;
  for (const FileFormat<ScoreFormat>* row : formats) filters.append(FromUtf8(FilterText(*row)));
  const auto chosen =
      m_files.askSaveFileNameFiltered(this, ExportDialogTitle, filters, DialogStartPath(m_scoreFileName));
  if (!chosen) return;

  // The extension typed decides when it names a format; else the chosen
  // filter does, and gives its extension to a name that has none.
  QString path = chosen->path;
  std::optional<ScoreFormat> format = FormatOfFileName(ScoreFormats, path.toStdString());
  if (!format) {
    const FileFormat<ScoreFormat>& row = *formats[static_cast<std::size_t>(
        std::clamp<int>(chosen->filterIndex, 0, static_cast<int>(formats.size()) - 1))];
    format = row.format;
    if (QFileInfo(path).suffix().isEmpty()) path += FromUtf8(row.extensions.front());
  }
  m_scoreFileName = path;

  std::vector<CodeNote> notes;
  notes.reserve(reading.entries.size());
  for (const CodeEntry& entry : reading.entries) notes.push_back(entry.note);
  // The melody's name is the file's, as the tool takes the input's.
  const ScoreSettings settings{m_play->tone.tempoBpm, QFileInfo(path).completeBaseName().toStdU16String(),
                               m_play->tone.waveform};
  std::optional<QString> failure;
  ScoreFile written;
  try {
    Expected<ScoreFile, std::string> score = WriteScore(*format, notes, settings);
    if (score) {
      written = std::move(*score);
      const auto saved =
          m_files.writeFile(path, QByteArray(written.bytes.data(), static_cast<qsizetype>(written.bytes.size())));
      if (!saved) failure = saved.error();
    } else {
      failure = QString::fromStdString(score.error());
    }
  } catch (const std::exception& error) {
    failure = QString::fromLocal8Bit(error.what());
  }
  if (failure) {
    QMessageBox::warning(this, ExportDialogTitle, FailedMessage.arg(QDir::toNativeSeparators(path), *failure));
    return;
  }
  m_ui->Label7->setText(ExportedStatus.arg(QFileInfo(path).fileName()));
  if (!written.report.empty()) {
    QStringList lines;
    for (const std::u16string& line : written.report) lines.append(QtText(line));
    QMessageBox::information(this, ExportDialogTitle,
                             ReportHeading.arg(FromUtf8(RowOf(ScoreFormats, *format).name)) + lines.join(u'\n'));
  }
}

}  // namespace tonarik
