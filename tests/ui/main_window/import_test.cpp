// File > 読み込み on real files in a temporary folder: each format, the
// track dialog of a MIDI file, a recording with its tempo dialog, one undo
// for the whole melody, and the message of a damaged file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <memory>

#include "application_setup.h"
#include "audio_file.h"
#include "entry_composer.h"
#include "large_recording.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "recording_services.h"
#include "recording_tempo.h"
#include "track_dialog.h"
#include "widget_lookup.h"

using tonarik::MainWindow;
using tonarik::testing::CatchMessage;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::ShownMessage;
using tonarik::testing::WhenModal;

namespace {

// A Standard MIDI File made byte by byte: enough to write the fixtures.
class MidiBuilder {
 public:
  explicit MidiBuilder(int format = 1, int ticksPerQuarter = 480) : m_format(format), m_tpq(ticksPerQuarter) {}

  MidiBuilder& track() {
    m_tracks.append(QByteArray());
    return *this;
  }
  MidiBuilder& tempo(int bpm, int delta = 0) {
    const int micros = 60000000 / bpm;
    return event(delta, {0xFF, 0x51, 0x03, (micros >> 16) & 0xFF, (micros >> 8) & 0xFF, micros & 0xFF});
  }
  MidiBuilder& name(const QByteArray& text) {
    event(0, {0xFF, 0x03, static_cast<int>(text.size())});
    m_tracks.last() += text;
    return *this;
  }
  MidiBuilder& program(int channel, int number) { return event(0, {0xC0 | channel, number}); }
  MidiBuilder& on(int delta, int pitch, int channel = 0) { return event(delta, {0x90 | channel, pitch, 100}); }
  MidiBuilder& off(int delta, int pitch, int channel = 0) { return event(delta, {0x80 | channel, pitch, 0}); }
  // A note of `beats` quarter notes right after the last event.
  MidiBuilder& note(int pitch, double beats, int channel = 0) {
    return on(0, pitch, channel).off(static_cast<int>(beats * m_tpq), pitch, channel);
  }

  QByteArray bytes() const {
    QByteArray file = "MThd" + be32(6) + be16(m_format) + be16(static_cast<int>(m_tracks.size())) + be16(m_tpq);
    for (QByteArray track : m_tracks) {
      track += QByteArray("\x00\xFF\x2F\x00", 4);
      file += "MTrk" + be32(static_cast<int>(track.size())) + track;
    }
    return file;
  }

 private:
  MidiBuilder& event(int delta, std::initializer_list<int> bytes) {
    QByteArray& track = m_tracks.last();
    QByteArray lengths;
    lengths.prepend(static_cast<char>(delta & 0x7F));
    for (delta >>= 7; delta > 0; delta >>= 7) lengths.prepend(static_cast<char>(0x80 | (delta & 0x7F)));
    track += lengths;
    for (int byte : bytes) track += static_cast<char>(byte);
    return *this;
  }
  static QByteArray be32(int value) { return be16(value >> 16 & 0xFFFF) + be16(value & 0xFFFF); }
  static QByteArray be16(int value) {
    return QByteArray(1, static_cast<char>(value >> 8 & 0xFF)) + QByteArray(1, static_cast<char>(value & 0xFF));
  }

  int m_format;
  int m_tpq;
  QList<QByteArray> m_tracks;
};

// ド レ ミ ミ ソ 休 ラ ソ: quarters, 8ths, a 16th, a dotted 8th, a rest, a
// half; written as the program's own audio export at `tempo`.
const std::vector<tonarik::CodeNote> Tune = {
    {0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 2}, {2, 0, 0, 3}, {4, 0, 0, 1}, {7, 0, 0, 2}, {5, 0, 0, 0}, {4, 0, 0, 6},
};
QByteArray RecordingOf(const std::vector<tonarik::CodeNote>& notes, int tempo,
                       tonarik::AudioFileFormat format = tonarik::AudioFileFormat::Wav) {
  std::string failure;
  tonarik::ToneSettings settings;
  settings.tempoBpm = tempo;
  settings.waveform = tonarik::Waveform::Triangle;
  const QString path = QDir::temp().filePath(u"tonarik-import-recording.wav"_qs);
  if (!tonarik::WriteAudioFile(path.toStdString(), notes, settings, format)) qFatal("cannot render");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the render");
  const QByteArray bytes = file.readAll();
  file.remove();
  return bytes;
}

// A tune on track 2 above chords on track 3, after the tempo track.
QByteArray TwoTrackSong() {
  MidiBuilder song;
  song.track().tempo(90);
  song.track().name("Melody").program(0, 73).note(72, 1).note(74, 1);
  song.track()
      .name("Chords")
      .program(1, 0)
      .on(0, 48, 1)
      .on(0, 52, 1)
      .on(0, 55, 1)
      .off(960, 48, 1)
      .off(0, 52, 1)
      .off(0, 55, 1);
  return song.bytes();
}

}  // namespace

class ImportTest : public QObject {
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
  QPlainTextEdit& text1() { return control<QPlainTextEdit>("Text1"); }

  // Writes `bytes` as `fileName` and makes the open dialog answer it.
  QString offer(const QString& fileName, const QByteArray& bytes, int filterIndex = 0) {
    const QString path = m_folder.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write fixture");
    m_files.openAnswer = tonarik::ChosenFile{path, filterIndex};
    return path;
  }
  void import() { control<QAction>("Imp").trigger(); }

 private slots:
  void initTestCase() {
    tonarik::SetUpApplication(*qApp);
    QVERIFY(m_folder.isValid());
  }
  void init() {
    m_files = RecordingFileService();
    m_window = std::make_unique<MainWindow>(m_shell, m_files);
    m_window->show();
  }
  void cleanup() { m_window.reset(); }

  void importsEachFormat_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<QString>("report");  // "" when no message box is wanted

    QTest::newRow("MML") << u"tune.mml"_qs << QByteArray("t150 c8 d8 e-4") << 0
                         << u"1　　*×2　　2　　*×2　　→　　2×2　　"_qs
                         << u"3 個の音符を読み込みました（テンポ 150）。"_qs << 150 << QString();
    QTest::newRow("MML with a skipped command")
        << u"tune.mml"_qs << QByteArray("v10 c") << 0 << u"1　　"_qs << u"1 個の音符を読み込みました（テンポ 120）。"_qs
        << 120 << u"読み飛ばしたコマンド: 1"_qs;
    // The status tells the tempo that plays, and the file's where they differ.
    QTest::newRow("MML faster than the phone plays")
        << u"tune.mml"_qs << QByteArray("t320 c") << 0 << u"1　　"_qs
        << u"1 個の音符を読み込みました（テンポ 300。ファイルでは 320）。"_qs << 300 << QString();
    QTest::newRow("RTTTL") << u"ring.rtttl"_qs << QByteArray("Ring:d=8,o=5,b=100:c,4d") << 0
                           << u"1×5　　*×2　　2×5　　"_qs << u"2 個の音符を読み込みました（テンポ 100）。"_qs << 100
                           << QString();
    QTest::newRow("RTTTL as .txt") << u"ring.txt"_qs << QByteArray("Ring:o=4,b=80:c,d") << 3 << u"1　　2　　"_qs
                                   << u"2 個の音符を読み込みました（テンポ 80）。"_qs << 80 << QString();
    // Under the filter for all of them, a .txt is read as what its bytes are.
    QTest::newRow("RTTTL as .txt by its head")
        << u"ring.txt"_qs << QByteArray("Ring:o=4,b=80:c,d") << 0 << u"1　　2　　"_qs
        << u"2 個の音符を読み込みました（テンポ 80）。"_qs << 80 << QString();
    QTest::newRow("ABC as .txt by its X:") << u"tune.txt"_qs << QByteArray("X:1\nL:1/4\nK:C\nE\n") << 0 << u"3　　"_qs
                                           << u"1 個の音符を読み込みました（テンポ 120）。"_qs << 120 << QString();
    QTest::newRow("MIDI of one track") << u"song.mid"_qs
                                       << MidiBuilder(0).track().tempo(100).note(60, 1).note(60, 0.5).bytes() << 0
                                       << u"1　　→　　1　　*×2　　"_qs
                                       << u"2 個の音符を読み込みました（テンポ 100）。"_qs << 100 << QString();
    // C7 and D7 land in 中音域, where they fit as well as in 高音域.
    QTest::newRow("MIDI moved an octave")
        << u"song.midi"_qs << MidiBuilder(0).track().note(96, 1).note(98, 1).bytes() << 1 << u"1　　2　　"_qs
        << u"2 個の音符を読み込みました（テンポ 120）。"_qs << 120 << u"曲全体を 3 オクターブ下げました"_qs;
    QTest::newRow("ABC") << u"tune.abc"_qs << QByteArray("X:1\nT:Tune\nL:1/4\nQ:1/4=90\nK:D\nz F2 A\n") << 0
                         << u"4×2　　*×6　　6　　"_qs << u"2 個の音符を読み込みました（テンポ 90）。"_qs << 90
                         << u"最初の音符の前の無音を除きました: 0.3 小節"_qs;
    QTest::newRow("MusicXML by its first bytes")
        << u"score.data"_qs
        << QByteArray(
               "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P\"/></part-list>"
               "<part id=\"P\"><measure><note><pitch><step>E</step><octave>4</octave></pitch>"
               "<duration>1</duration></note></measure></part></score-partwise>")
        << 0 << u"3　　"_qs << u"1 個の音符を読み込みました（テンポ 120）。"_qs << 120 << QString();
  }
  void importsEachFormat() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, filterIndex);
    QFETCH(QString, code);
    QFETCH(QString, status);
    QFETCH(int, tempo);
    QFETCH(QString, report);

    offer(fileName, bytes, filterIndex);
    ShownMessage shown;
    auto message = CatchMessage(shown);
    import();
    QCOMPARE(m_files.dialogCalls.size(), 1);
    QCOMPARE(m_files.dialogCalls[0].title, u"楽譜を読み込む"_qs);
    QCOMPARE(
        m_files.dialogCalls[0].filter,
        u"すべての楽譜 (*.mid *.midi *.mml *.rtttl *.txt *.musicxml *.mxl *.xml *.abc *.wav *.flac *.ogg *.opus "
        u"*.mp3);;"
        u"MIDI (*.mid *.midi);;MML (*.mml);;RTTTL (*.rtttl *.txt);;MusicXML (*.musicxml *.mxl *.xml);;ABC (*.abc);;"
        u"録音 (*.wav *.flac *.ogg *.opus *.mp3)"_qs);
    QCOMPARE(text1().toPlainText(), code);
    QCOMPARE(control<QLabel>("Label7").text(), status);
    QCOMPARE(m_window->playbackTempoBpm(), tempo);
    QCOMPARE(message->seen(), !report.isEmpty());
    if (!report.isEmpty()) {
      QCOMPARE(shown.icon, QMessageBox::Information);
      QVERIFY2(shown.text.contains(report), qPrintable(shown.text));
    }
  }

  void trackDialogListsTheTracksWithTheTuneChosen() {
    offer(u"two.mid"_qs, TwoTrackSong());
    QStringList rows;
    int chosen = 0;
    WhenModal<tonarik::TrackDialog> answer([&](tonarik::TrackDialog& dialog) {
      auto* table = dialog.findChild<QTableWidget*>(u"Tracks"_qs);
      for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) cells << table->item(row, column)->text();
        rows << cells.join(u'|');
      }
      chosen = dialog.chosenTrack();
      table->selectRow(1);
      dialog.accept();
    });
    ShownMessage shown;
    auto message = CatchMessage(shown);
    import();
    QVERIFY(answer.seen());
    QVERIFY(message->seen());
    QVERIFY2(shown.text.contains(u"和音を一番高い音だけにしました: 1 か所"_qs), qPrintable(shown.text));
    QCOMPARE(rows, (QStringList{u"2|Melody|フルート|2|高音域のド|高音域のレ"_qs,
                                u"3|Chords|アコースティック・ピアノ|3|低音域のド|低音域のソ"_qs}));
    QCOMPARE(chosen, 2);
    // The chord's highest note, for two beats.
    QCOMPARE(text1().toPlainText(), u"5×3　　*×6　　"_qs);
    QCOMPARE(m_window->playbackTempoBpm(), 90);
  }

  // The tempo dialog proposes the playback tempo; the melody comes back as
  // its code at the tempo given, or at the one estimated, which the report
  // says.
  // Every kind is decoded from its file, one without an extension known by
  // its start.
  void recordingBecomesItsCode_data() {
    using tonarik::AudioFileFormat;
    QTest::addColumn<QString>("name");
    QTest::addColumn<AudioFileFormat>("format");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("filterIndex");
    QTest::newRow("tempo given") << u"hummed.wav"_qs << AudioFileFormat::Wav << false << 0;
    QTest::newRow("tempo estimated, by the 録音 filter") << u"hummed"_qs << AudioFileFormat::Wav << true << 6;
    QTest::newRow("by its start") << u"hummed"_qs << AudioFileFormat::Wav << false << 0;
    QTest::newRow("FLAC") << u"hummed.flac"_qs << AudioFileFormat::Flac << false << 0;
    QTest::newRow("Ogg Vorbis") << u"hummed.ogg"_qs << AudioFileFormat::OggVorbis << false << 0;
    QTest::newRow("MP3") << u"hummed.mp3"_qs << AudioFileFormat::Mp3 << false << 0;
  }
  void recordingBecomesItsCode() {
    QFETCH(QString, name);
    QFETCH(tonarik::AudioFileFormat, format);
    QFETCH(bool, automatic);
    QFETCH(int, filterIndex);
    offer(name, RecordingOf(Tune, 96, format), filterIndex);
    int proposed = 0;
    WhenModal<tonarik::RecordingTempoDialog> answer([&](tonarik::RecordingTempoDialog& dialog) {
      auto* box = dialog.findChild<QSpinBox*>(u"tempoBox"_qs);
      proposed = box->value();
      box->setValue(96);
      dialog.findChild<QCheckBox*>(u"automaticTempo"_qs)->setChecked(automatic);
      dialog.accept();
    });
    ShownMessage shown;
    auto message = CatchMessage(shown);
    import();
    QVERIFY(answer.seen());
    QCOMPARE(proposed, 120);
    QCOMPARE(text1().toPlainText(),
             QString::fromStdU16String(tonarik::ComposeEntries(Tune, true, tonarik::NoLastPitch).text));
    QCOMPARE(control<QLabel>("Label7").text(), u"7 個の音符を読み込みました（テンポ 96）。"_qs);
    QCOMPARE(m_window->playbackTempoBpm(), 96);
    QCOMPARE(message->seen(), automatic);
    if (automatic)
      QVERIFY2(shown.text.contains(u"テンポは録音の音の出だしから推定しました"_qs), qPrintable(shown.text));
  }

  // A recording of minutes at 384 kHz in 8 channels takes seconds to decode:
  // キャンセル stops it at once, and the text stays as it was.
  void cancelDuringALongDecodeStopsIt() {
    const tonarik::testing::LargeRecording recording(m_folder.filePath(u"long take.wav"_qs).toStdString(), 300);
    m_files.openAnswer = tonarik::ChosenFile{QString::fromStdString(recording.path.string()), 0};
    text1().setPlainText(u"5　　"_qs);
    WhenModal<tonarik::RecordingTempoDialog> tempo([](tonarik::RecordingTempoDialog& dialog) { dialog.accept(); });
    QString label;
    WhenModal<QProgressDialog> cancel([&](QProgressDialog& dialog) {
      label = dialog.labelText();
      dialog.findChild<QPushButton*>()->click();
    });
    import();
    QVERIFY(tempo.seen());
    QVERIFY(cancel.seen());
    QCOMPARE(label, u"long take.wav を解析しています…"_qs);
    QCOMPARE(text1().toPlainText(), u"5　　"_qs);
    QCOMPARE(control<QLabel>("Label7").text(), u"読み込みをキャンセルしました。"_qs);
  }

  void cancelledTempoDialogChangesNothing() {
    offer(u"hummed.wav"_qs, RecordingOf(Tune, 120));
    WhenModal<tonarik::RecordingTempoDialog> answer([](tonarik::RecordingTempoDialog& dialog) { dialog.reject(); });
    import();
    QVERIFY(answer.seen());
    QCOMPARE(text1().toPlainText(), QString());
    QCOMPARE(control<QLabel>("Label7").text(), QString());
  }

  void cancelledTrackDialogChangesNothing() {
    offer(u"two.mid"_qs, TwoTrackSong());
    WhenModal<tonarik::TrackDialog> answer([](tonarik::TrackDialog& dialog) { dialog.reject(); });
    import();
    QVERIFY(answer.seen());
    QCOMPARE(text1().toPlainText(), QString());
    QCOMPARE(m_window->lastPitch(), tonarik::NoLastPitch);
  }

  void wholeMelodyIsOneUndoAndLastPitchFollows() {
    // ド entered by hand, then a melody that starts and ends on ド.
    control<QListWidget>("List1").item(0)->setSelected(true);
    control<QListWidget>("List2").item(0)->setSelected(true);
    m_window->enterNote();
    QCOMPARE(text1().toPlainText(), u"1　　"_qs);
    offer(u"tune.mml"_qs, "c d c");
    import();
    QCOMPARE(text1().toPlainText(), u"1　　→　　1　　2　　1　　"_qs);
    QCOMPARE(m_window->lastPitch(), 0);
    text1().undo();
    QCOMPARE(text1().toPlainText(), u"1　　"_qs);
  }

  void damagedFileIsNamedAndTheTextStays_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("MIDI cut short") << u"cut.mid"_qs << TwoTrackSong().left(30) << u"バイト目"_qs;
    QTest::newRow("MML") << u"bad.mml"_qs << QByteArray("c d3") << u"1行4列: 音の長さ 3 は使えません"_qs;
    QTest::newRow("RTTTL") << u"bad.rtttl"_qs << QByteArray("no colon") << u"1行9列: 名前の後の「:」がありません"_qs;
    QTest::newRow("no audio") << u"bad.wav"_qs << QByteArray("no audio at all") << u"音声ファイルとして読めません"_qs;
    QTest::newRow("a code file")
        << u"code.txt"_qs << QByteArray("1　　2")
        << u"コードのファイルのようです（コードは「開く」で、MML などは形式を選んで読み込んでください）"_qs;
    QTest::newRow("a PDF") << u"sheet.txt"_qs << QByteArray("%PDF-1.4\n")
                           << u"PDF 文書のようです。コードでも、読める楽譜や録音でもありません"_qs;
    QTest::newRow("silence") << u"quiet.wav"_qs << RecordingOf({{7, 0, 0, 4}}, 120)
                             << u"録音に音符が見つかりませんでした（無音か雑音だけです）"_qs;
  }
  void damagedFileIsNamedAndTheTextStays() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    text1().setPlainText(u"3　　"_qs);
    const QString path = offer(fileName, bytes);
    WhenModal<tonarik::RecordingTempoDialog> tempo([](tonarik::RecordingTempoDialog& dialog) { dialog.accept(); });
    ShownMessage shown;
    auto message = CatchMessage(shown);
    import();
    QVERIFY(message->seen());
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.title, u"楽譜を読み込む"_qs);
    QVERIFY2(shown.text.startsWith(u"楽譜を読み込めませんでした。\n"_qs + QDir::toNativeSeparators(path) + u'\n'),
             qPrintable(shown.text));
    QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
    QCOMPARE(text1().toPlainText(), u"3　　"_qs);
  }
};

QTEST_MAIN(ImportTest)
#include "import_test.moc"
