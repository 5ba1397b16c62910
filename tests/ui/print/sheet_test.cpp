// The printed sheet: its pages read back from the PDF with pdftotext, and
// ファイル > 印刷 / PDFに書き出す in the window, whose pages are the tool's.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "application_setup.h"
#include "code_file.h"
#include "entry_composer.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "note_composer.h"
#include "note_tables.h"
#include "press_sheet.h"
#include "recording_services.h"
#include "sheet_pages.h"
#include "widget_lookup.h"
#include "worked_example.h"

using tonarik::ChosenFile;
using tonarik::CodeNote;
using tonarik::MainWindow;
using tonarik::SheetDocument;
using tonarik::testing::CatchMessage;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingPrintService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;

namespace {

const QString WorkedExample = QString::fromStdU16String(std::u16string(tonarik::testing::WorkedExampleCode));

// Every pitch, register, semitone and length comes round, rests and arrows
// among them.
std::vector<CodeNote> ManyNotes(int count) {
  std::vector<CodeNote> notes;
  for (int i = 0; i < count; ++i) {
    const auto pitch = static_cast<std::int16_t>(i * 3 % 8);
    const bool plain = pitch == 2 || pitch == 6 || pitch == 7;
    notes.push_back({pitch, static_cast<std::int16_t>(plain ? 0 : i / 3 % 2),
                     static_cast<std::int16_t>(pitch == 7 ? 0 : i % 3), static_cast<std::int16_t>(i * 5 % 8)});
    if (i % 7 == 0) notes.push_back(notes.back());  // a repeated pitch, written with →
  }
  notes.resize(static_cast<std::size_t>(count));
  return notes;
}

QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of a PDF as pdftotext lays them out, each as its lines that
// hold anything, with their runs of blanks made one space.
QList<QStringList> PagesOf(const QString& pdf) {
  QList<QStringList> pages;
  for (const QString& page :
       Run(QStringLiteral(TONARIK_PDFTOTEXT), {u"-layout"_qs, pdf, u"-"_qs}).split(QChar(u'\f'))) {
    QStringList lines;
    for (const QString& line : page.split(QChar(u'\n'))) {
      if (!line.simplified().isEmpty()) lines.append(line.simplified());
    }
    if (!lines.isEmpty()) pages.append(lines);
  }
  return pages;
}

QString RowLine(const tonarik::SheetRow& row) {
  QStringList cells = {QString::number(row.number)};
  for (const std::u16string* cell :
       {&row.pitch, &row.registerName, &row.semitone, &row.length, &row.code, &row.presses}) {
    if (!cell->empty()) cells.append(QString::fromStdU16String(*cell).simplified());
  }
  cells.append(QString::number(row.runningTotal));
  return cells.join(QChar(u' '));
}

QString WritePdf(const QString& path, const SheetDocument& document) {
  const auto pdf = tonarik::SheetPdf(document);
  if (!pdf) qFatal("no PDF");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

QByteArray CodeBytes(const QString& text) {
  const std::string bytes = tonarik::CodeFileBytes(text.toStdU16String()).value();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

class SheetTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void everyPageHasItsHeadingAndTheRowsFollowInOrder_data();
  void everyPageHasItsHeadingAndTheRowsFollowInOrder();
  void fontsAreEmbedded();
  void progressIsToldPageByPageAndStopsTheDrawing();
  void windowPrintWindowPdfAndToolPdfAreTheSamePages();
  void nothingToPrintOrWrite_data();
  void nothingToPrintOrWrite();
  void cancelledPrintDialogPrintsNothing();
  void failedPdfWriteIsShown();

 private:
  template <typename T>
  T& control(const char* name) {
    return tonarik::testing::ControlNamed<T>(*window, name);
  }
  QPlainTextEdit& text1() { return control<QPlainTextEdit>("Text1"); }
  void trigger(const char* action) { control<QAction>(action).trigger(); }

  QTemporaryDir folder;
  RecordingShellService shell;
  RecordingFileService files;
  RecordingPrintService printer;
  std::unique_ptr<MainWindow> window;
};

void SheetTest::initTestCase() {
  tonarik::SetUpApplication(*qApp);
  QVERIFY(folder.isValid());
}

void SheetTest::init() {
  files = {};
  printer = {};
  window = std::make_unique<MainWindow>(shell, files);
  window->setPrintService(printer);
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void SheetTest::cleanup() { window.reset(); }

void SheetTest::everyPageHasItsHeadingAndTheRowsFollowInOrder_data() {
  QTest::addColumn<int>("notes");
  QTest::addColumn<int>("pages");
  QTest::newRow("one page") << 6 << 1;
  QTest::newRow("500 notes") << 500 << 10;
}

void SheetTest::everyPageHasItsHeadingAndTheRowsFollowInOrder() {
  QFETCH(int, notes);
  QFETCH(int, pages);
  const SheetDocument document{u"さくら", 96, ManyNotes(notes)};
  const std::vector<tonarik::SheetRow> rows = tonarik::SheetRows(document.notes);
  const auto rests = std::count_if(document.notes.begin(), document.notes.end(),
                                   [](const CodeNote& note) { return note.pitchIndex == tonarik::PitchRest; });
  const QList<QStringList> read = PagesOf(WritePdf(folder.filePath(u"sheet.pdf"_qs), document));

  QCOMPARE(read.size(), pages);
  QStringList rowLines;
  for (int page = 0; page < read.size(); ++page) {
    const QStringList& lines = read[page];
    QVERIFY(lines.size() > 4);
    QCOMPARE(lines[0], u"さくら"_qs);
    QCOMPARE(lines[1], QStringLiteral("テンポ 96 %1（音符 %2・休符 %3） 押す回数 %4 回")
                           .arg(notes)
                           .arg(notes - rests)
                           .arg(rests)
                           .arg(rows.back().runningTotal));
    QCOMPARE(lines[2], u"番号 音名 音域 半音 長さ コード 押し方 累計"_qs);
    QCOMPARE(lines.back(), QStringLiteral("%1 / %2 ページ").arg(page + 1).arg(pages));
    rowLines += lines.mid(3, lines.size() - 4);
  }
  QStringList expected;
  for (const tonarik::SheetRow& row : rows) expected.append(RowLine(row));
  QCOMPARE(rowLines, expected);
}

void SheetTest::fontsAreEmbedded() {
  const QString path = WritePdf(folder.filePath(u"fonts.pdf"_qs), {u"フォント", 120, ManyNotes(20)});
  const QStringList lines = Run(QStringLiteral(TONARIK_PDFFONTS), {path}).split(QChar(u'\n'), Qt::SkipEmptyParts);
  QVERIFY(lines.size() > 2);
  const qsizetype embedded = lines[0].indexOf(u"emb"_qs);
  QVERIFY(embedded > 0);
  for (const QString& font : lines.mid(2)) QCOMPARE(font.mid(embedded, 3), u"yes"_qs);
}

void SheetTest::progressIsToldPageByPageAndStopsTheDrawing() {
  const SheetDocument document{u"進み具合", 120, ManyNotes(500)};
  QList<QPair<int, int>> told;
  QVERIFY(tonarik::SheetPdf(document, [&](int done, int pages) {
    told.append({done, pages});
    return true;
  }));
  QCOMPARE(told.size(), 10);
  QCOMPARE(told.first(), qMakePair(1, 10));
  QCOMPARE(told.last(), qMakePair(10, 10));

  told.clear();
  const auto cancelled = tonarik::SheetPdf(document, [&](int done, int pages) {
    told.append({done, pages});
    return done < 3;
  });
  QVERIFY(!cancelled);
  QCOMPARE(cancelled.error(), tonarik::SheetOutcome::Cancelled);
  QCOMPARE(told.size(), 3);
}

void SheetTest::windowPrintWindowPdfAndToolPdfAreTheSamePages() {
  const QString code = folder.filePath(u"さくら.txt"_qs);
  QFile file(code);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(CodeBytes(WorkedExample));
  file.close();
  files.openAnswer = ChosenFile{code, 0};
  trigger("Opn");
  QCOMPARE(text1().toPlainText(), WorkedExample);

  const QString printed = folder.filePath(u"printed.pdf"_qs);
  printer.printTo = printed;
  trigger("Prt");
  QCOMPARE(printer.titles, QStringList{u"さくら"_qs});

  files.dialogAnswer = folder.filePath(u"exported"_qs);
  trigger("Pdf");
  QCOMPARE(files.dialogCalls.last().title, u"PDFに書き出す"_qs);
  QCOMPARE(files.dialogCalls.last().filter, u"PDF (*.pdf)"_qs);
  QVERIFY(files.dialogCalls.last().proposedFileName.endsWith(u"さくら.pdf"_qs));
  QCOMPARE(files.writes.size(), 1);
  QCOMPARE(files.writes[0].first, folder.filePath(u"exported.pdf"_qs));
  QCOMPARE(control<QLabel>("Label7").text(),
           QDir::toNativeSeparators(files.writes[0].first) + u" に書き出しました。"_qs);
  const QString exported = folder.filePath(u"exported.pdf"_qs);
  QFile exportedFile(exported);
  QVERIFY(exportedFile.open(QIODevice::WriteOnly));
  exportedFile.write(files.writes[0].second);
  exportedFile.close();

  const QString tool = folder.filePath(u"tool.pdf"_qs);
  Run(QStringLiteral(TONARIK_CONVERT), {u"-o"_qs, tool, code});

  const QList<QStringList> pages = PagesOf(printed);
  QCOMPARE(pages.size(), 1);
  QCOMPARE(pages[0].first(), u"さくら"_qs);
  QCOMPARE(pages[0].size(), 10);  // title, summary, heading, six rows, page number
  QCOMPARE(pages[0][8], u"6 休 付点8分 → 0 *×1 → を1回、0 を1回、* を1回 25"_qs);
  QCOMPARE(PagesOf(exported), pages);
  QCOMPARE(PagesOf(tool), pages);
  // The tool's title follows --title, as its scores' do.
  Run(QStringLiteral(TONARIK_CONVERT), {u"--title"_qs, u"春"_qs, u"-o"_qs, tool, code});
  QCOMPARE(PagesOf(tool)[0][0], u"春"_qs);
}

void SheetTest::nothingToPrintOrWrite_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("status");
  QTest::newRow("印刷") << u"Prt"_qs << u"印刷する音符がありません。"_qs;
  QTest::newRow("PDFに書き出す") << u"Pdf"_qs << u"書き出す音符がありません。"_qs;
}

void SheetTest::nothingToPrintOrWrite() {
  QFETCH(QString, action);
  QFETCH(QString, status);
  text1().setPlainText(u"　　x"_qs);
  trigger(action.toLatin1().constData());
  QCOMPARE(control<QLabel>("Label7").text(), status);
  QVERIFY(printer.titles.isEmpty());
  QVERIFY(files.dialogCalls.isEmpty());
}

void SheetTest::cancelledPrintDialogPrintsNothing() {
  text1().setPlainText(WorkedExample);
  trigger("Prt");
  QCOMPARE(printer.titles, QStringList{u"tonarik"_qs});
}

void SheetTest::failedPdfWriteIsShown() {
  text1().setPlainText(WorkedExample);
  files.dialogAnswer = folder.filePath(u"full.pdf"_qs);
  files.writeError = u"ディスクがいっぱいです"_qs;
  ShownMessage shown;
  const auto answer = CatchMessage(shown);
  trigger("Pdf");
  QTRY_VERIFY(answer->seen());
  QCOMPARE(shown.icon, QMessageBox::Warning);
  QCOMPARE(shown.title, u"PDFに書き出す"_qs);
  QCOMPARE(shown.text, u"PDFを書き出せませんでした。\n"_qs + QDir::toNativeSeparators(*files.dialogAnswer) +
                           u"\nディスクがいっぱいです"_qs);
}

QTEST_MAIN(SheetTest)
#include "sheet_test.moc"
