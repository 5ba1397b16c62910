// File > 書き出し on real files in a temporary folder: each format as the
// core writes it, the format by the filter when no extension is typed, the
// report of what a format changed, and a failed write that keeps the old file.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "application_setup.h"
#include "code_reader.h"
#include "file_size_limit.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "recording_services.h"
#include "score_formats.h"
#include "widget_lookup.h"

using tonarik::MainWindow;
using tonarik::testing::CatchMessage;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;

namespace {

// ド 4分, レ# 高音域 8分, 休 4分, ミ 低音域 付点2分 across the bar line, ソ 全 across the next.
const QString Crossing = u"1　2×6*×2　0　3×2*×5　5*×4"_qs;

std::vector<tonarik::CodeNote> EntriesOf(const QString& code) {
  std::vector<tonarik::CodeNote> notes;
  for (const tonarik::CodeEntry& entry : tonarik::ReadCode(code.toStdU16String()).entries) notes.push_back(entry.note);
  return notes;
}

QByteArray Written(tonarik::ScoreFormat format, const QString& code, const QString& title) {
  const auto score =
      tonarik::WriteScore(format, EntriesOf(code), {120, title.toStdU16String(), tonarik::Waveform::Square});
  return score ? QByteArray(score->bytes.data(), static_cast<qsizetype>(score->bytes.size())) : QByteArray("<failed>");
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The filters of the formats this build writes, in the dialog's order.
std::vector<tonarik::ScoreFormat> Writable() {
  std::vector<tonarik::ScoreFormat> formats;
  for (const auto& row : tonarik::ScoreFormats)
    if (tonarik::CanWriteScoreFormat(row.format)) formats.push_back(row.format);
  return formats;
}

int FilterIndexOf(tonarik::ScoreFormat format) {
  const std::vector<tonarik::ScoreFormat> formats = Writable();
  return static_cast<int>(std::find(formats.begin(), formats.end(), format) - formats.begin());
}

}  // namespace

Q_DECLARE_METATYPE(tonarik::ScoreFormat)

class ExportTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_folder;
  RecordingShellService m_shell;
  RecordingFileService m_files;
  std::unique_ptr<MainWindow> m_window;

  template <typename T>
  T& control(const char* name) {
    return tonarik::testing::ControlNamed<T>(*m_window, name);
  }
  QString status() { return control<QLabel>("Label7").text(); }

  // Types `code`, answers the dialog with `fileName` and `filter`, and
  // exports; the message box, if one opens, goes to `shown`.
  void exportAs(const QString& code, const QString& fileName, int filter, ShownMessage& shown) {
    control<QPlainTextEdit>("Text1").setPlainText(code);
    m_files.filteredAnswer = tonarik::ChosenFile{m_folder.filePath(fileName), filter};
    const auto message = CatchMessage(shown);
    control<QAction>("Exs").trigger();
  }

 private slots:
  void initTestCase() {
    tonarik::SetUpApplication(*qApp);
    QVERIFY(m_folder.isValid());
  }
  void init() {
    m_files = RecordingFileService();
    m_files.realWrites = true;
    m_window = std::make_unique<MainWindow>(m_shell, m_files);
    m_window->show();
  }
  void cleanup() { m_window.reset(); }

  void exportsEachFormat_data() {
    QTest::addColumn<tonarik::ScoreFormat>("format");
    for (tonarik::ScoreFormat format : Writable())
      QTest::newRow(std::string(tonarik::ScoreFormatToolName(format)).c_str()) << format;
  }
  // The file holds what the core writes for the melody, named after the
  // file, and the dialog offered every format.
  void exportsEachFormat() {
    QFETCH(tonarik::ScoreFormat, format);
    const auto& row = tonarik::RowOf(tonarik::ScoreFormats, format);
    const QString fileName =
        u"sakura"_qs + QString::fromLatin1(row.extensions.front().data(), row.extensions.front().size());
    ShownMessage shown;
    exportAs(u"1　2　3×5*×2"_qs, fileName, 0, shown);
    QCOMPARE(ContentOf(m_folder.filePath(fileName)), Written(format, u"1　2　3×5*×2"_qs, u"sakura"_qs));
    QCOMPARE(status(), fileName + u"に書き出しました。"_qs);
    QVERIFY(shown.text.isEmpty());
    QCOMPARE(m_files.dialogCalls.size(), 1);
    QCOMPARE(m_files.dialogCalls[0].title, u"楽譜を書き出す"_qs);
    QCOMPARE(m_files.dialogCalls[0].filter.count(u";;"_qs) + 1, static_cast<int>(Writable().size()));
    QVERIFY(m_files.dialogCalls[0].filter.startsWith(u"MIDI (*.mid *.midi);;MusicXML (*.musicxml *.xml)"_qs));
  }

  void filterNamesTheFormatOfABareName() {
    ShownMessage shown;
    exportAs(u"1　2"_qs, u"bare"_qs, FilterIndexOf(tonarik::ScoreFormat::Mml), shown);
    QCOMPARE(ContentOf(m_folder.filePath(u"bare.mml"_qs)), QByteArray("cd\n"));
    QVERIFY(!QFile::exists(m_folder.filePath(u"bare"_qs)));
  }

  void reportsWhatTheFormatChanged() {
    ShownMessage shown;
    exportAs(Crossing, u"crossing.abc"_qs, 0, shown);
    QCOMPARE(shown.icon, QMessageBox::Information);
    QCOMPARE(shown.title, u"楽譜を書き出す"_qs);
    QCOMPARE(shown.text,
             u"ABC に合わせて直したところがあります。\n\n小節線をまたぐ音符を分けてタイでつなぎました: 2"_qs);
    QCOMPARE(status(), u"crossing.abcに書き出しました。"_qs);
  }

  void nothingToExport() {
    ShownMessage shown;
    exportAs(u"　"_qs, u"empty.mid"_qs, 0, shown);
    QVERIFY(m_files.dialogCalls.isEmpty());
    QCOMPARE(status(), u"書き出す音符がありません。"_qs);
    QVERIFY(!QFile::exists(m_folder.filePath(u"empty.mid"_qs)));
  }

#ifdef Q_OS_UNIX
  void failedWriteKeepsTheOldFile() {
    const QString path = m_folder.filePath(u"old.mid"_qs);
    {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old content");
    }
    control<QLabel>("Label7").setText(u"前の表示"_qs);
    ShownMessage shown;
    {
      // Room for less than the new file, so the write fails partway.
      const tonarik::testing::FileSizeLimit fullDisk(40);
      exportAs(Crossing + u"　"_qs + Crossing, u"old.mid"_qs, 0, shown);
    }
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QVERIFY2(shown.text.startsWith(u"楽譜を書き出せませんでした。\n"_qs + QDir::toNativeSeparators(path) + u"\n"_qs),
             qPrintable(shown.text));
    QCOMPARE(ContentOf(path), QByteArray("old content"));
    QCOMPARE(status(), u"前の表示"_qs);
  }
#endif
};

QTEST_MAIN(ExportTest)
#include "export_test.moc"
