// The 演奏 menu's audio file export into real temporary folders: the format
// by the extension or the filter, the start folder, failures, the progress
// of a long export and its cancel.
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "dialog_start_folder.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "playback_window.h"
#include "recording_services.h"
#include "timbres.h"
#include "tone_renderer.h"

using tonarik::testing::CatchMessage;
using tonarik::testing::ShownMessage;
using tonarik::testing::WhenModal;
using Window = tonarik::testing::PlaybackWindow;

namespace {

// The first `size` bytes of a written file.
QByteArray HeadOf(const QString& path, int size) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray("<unreadable>");
}

}  // namespace

class AudioExportTest : public QObject {
  Q_OBJECT

 private slots:
  void exportFollowsExtensionOrFilter_data();
  void exportFollowsExtensionOrFilter();
  void exportStartsWhereTheSaveDialogWould();
  void exportFailureAndNothingToExport();
  void longExportShowsProgressAndCancelKeepsTheOldFile();
};

void AudioExportTest::exportFollowsExtensionOrFilter_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("magic");
  QTest::addColumn<int>("magicAt");

  QTest::newRow("wav by filter") << u"a.wav"_qs << 0 << u"a.wav"_qs << QByteArray("WAVE") << 8;
  QTest::newRow("no extension takes the filter's") << u"a"_qs << 1 << u"a.flac"_qs << QByteArray("fLaC") << 0;
  QTest::newRow("typed extension wins") << u"a.ogg"_qs << 0 << u"a.ogg"_qs << QByteArray("vorbis") << 29;
  QTest::newRow("typed extension in capitals") << u"a.OPUS"_qs << 0 << u"a.OPUS"_qs << QByteArray("OpusHead") << 28;
  QTest::newRow("other extension kept, filter's format") << u"a.txt"_qs << 0 << u"a.txt"_qs << QByteArray("RIFF") << 0;
  QTest::newRow("mp3") << u"a"_qs << 4 << u"a.mp3"_qs << QByteArray() << 0;
}

void AudioExportTest::exportFollowsExtensionOrFilter() {
  QFETCH(QString, typed);
  QFETCH(int, filter);
  QFETCH(QString, written);
  QFETCH(QByteArray, magic);
  QFETCH(int, magicAt);
  QTemporaryDir folder;
  Window window(u"1　3　5"_qs);
  window.files.filteredAnswer = tonarik::ChosenFile{folder.filePath(typed), filter};
  window.trigger("Xpt");
  QCOMPARE(window.files.dialogCalls.size(), 1);
  QCOMPARE(window.files.dialogCalls[0].title, u"音声ファイルに書き出す"_qs);
  QCOMPARE(window.files.dialogCalls[0].filter,
           u"WAV (*.wav);;FLAC (*.flac);;Ogg Vorbis (*.ogg);;Opus (*.opus);;MP3 (*.mp3)"_qs);
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
  const QByteArray head = HeadOf(folder.filePath(written), 64);
  if (magic.isEmpty()) {
    // An MP3 starts with its tag or straight with a frame's sync bits.
    QVERIFY(head.startsWith("ID3") || (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
  } else {
    QCOMPARE(head.mid(magicAt, magic.size()), magic);
  }
  QCOMPARE(window.status.text(), QDir::toNativeSeparators(folder.filePath(written)) + u" に書き出しました。"_qs);
  // The next export proposes the name written last.
  window.trigger("Xpt");
  QCOMPARE(window.files.dialogCalls[1].proposedFileName, folder.filePath(written));
}

// The first export proposes tonarik.wav where the save dialog would start,
// which after a save is the saved file's folder.
void AudioExportTest::exportStartsWhereTheSaveDialogWould() {
  QTemporaryDir folder;
  Window window(u"1　3"_qs);
  window.trigger("Xpt");
  QCOMPARE(window.files.dialogCalls.last().proposedFileName,
           QDir(tonarik::DialogStartFolder(u"tonarik.txt"_qs)).filePath(u"tonarik.wav"_qs));
  window.files.dialogAnswer = folder.filePath(u"code.txt"_qs);
  window.trigger("Sve");
  window.trigger("Xpt");
  QCOMPARE(window.files.dialogCalls.last().proposedFileName, folder.filePath(u"tonarik.wav"_qs));
}

void AudioExportTest::exportFailureAndNothingToExport() {
  QTemporaryDir folder;
  {
    Window window(u"1　3"_qs);
    const QString path = folder.filePath(u"missing/a.wav"_qs);
    window.files.filteredAnswer = tonarik::ChosenFile{path, 0};
    ShownMessage shown;
    auto watch = CatchMessage(shown);
    window.trigger("Xpt");
    QVERIFY(watch->seen());
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.title, u"音声ファイルに書き出す"_qs);
    QVERIFY2(
        shown.text.startsWith(u"音声ファイルを書き出せませんでした。\n"_qs + QDir::toNativeSeparators(path) + u"\n"_qs),
        qPrintable(shown.text));
  }
  {
    // A failure of the file service's write is told with its reason.
    Window window(u"1　3"_qs);
    const QString path = folder.filePath(u"a.flac"_qs);
    window.files.filteredAnswer = tonarik::ChosenFile{path, 1};
    window.files.writeError = u"ディスクがいっぱいです"_qs;
    ShownMessage shown;
    auto watch = CatchMessage(shown);
    window.trigger("Xpt");
    QVERIFY(watch->seen());
    QCOMPARE(window.files.streamedWrites, QStringList{path});
    QCOMPARE(shown.text, u"音声ファイルを書き出せませんでした。\n"_qs + QDir::toNativeSeparators(path) +
                             u"\nディスクがいっぱいです"_qs);
  }
  {
    Window window(u"　"_qs);
    window.trigger("Xpt");
    QCOMPARE(window.files.dialogCalls.size(), 0);
    QCOMPARE(window.status.text(), u"書き出す音符がありません。"_qs);
  }
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Ten minutes of Ogg take seconds to encode: the export runs on its own
// thread while the window's events go on, the progress dialog comes up, and
// its キャンセル leaves the old file and no temporary file.
void AudioExportTest::longExportShowsProgressAndCancelKeepsTheOldFile() {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"old.ogg"_qs);
  {
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old sound");
  }
  QString tenMinutes;
  for (int i = 0; i < 150; ++i) tenMinutes += u"1　　*×4　　2　　*×4　　"_qs;
  Window window(tenMinutes);
  window.files.filteredAnswer = tonarik::ChosenFile{path, 2};
  QString label;
  QString cancelText;
  WhenModal<QProgressDialog> cancel([&](QProgressDialog& dialog) {
    label = dialog.labelText();
    auto* button = dialog.findChild<QPushButton*>();
    cancelText = button->text();
    button->click();
  });
  window.trigger("Xpt");
  QVERIFY(cancel.seen());
  QVERIFY2(label.startsWith(u"old.ogg に書き出しています…"_qs), qPrintable(label));
  QCOMPARE(cancelText, u"キャンセル"_qs);
  QCOMPARE(window.status.text(), u"書き出しをキャンセルしました。"_qs);
  QCOMPARE(HeadOf(path, 64), QByteArray("old sound"));
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{u"old.ogg"_qs});
}

QTEST_MAIN(AudioExportTest)
#include "audio_export_test.moc"
