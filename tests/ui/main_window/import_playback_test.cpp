// A melody from each outside format, end to end: a MIDI file written by a
// music program, an MML line and an RTTTL ringtone go in through
// File > 読み込み, become code in Text1 and play back through 再生 as the
// melody, at the tempo found in the file.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "application_setup.h"
#include "main_window.h"
#include "modal_dialogs.h"
#include "recording_services.h"
#include "tone_renderer.h"
#include "track_dialog.h"

using tonarik::CodeNote;
using tonarik::MainWindow;
using tonarik::testing::RecordingAudioOutput;
using tonarik::testing::RecordingFileService;
using tonarik::testing::RecordingShellService;
using tonarik::testing::WhenModal;

namespace {

// The tables' indexes: pitch, register and length.
constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, La = 5, Si = 6, Rest = 7;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;
constexpr std::int16_t Quarter = 0, DottedEighth = 1, Eighth = 2, Whole = 4, Half = 6;

CodeNote Note(std::int16_t pitch, std::int16_t length, std::int16_t reg = Middle, std::int16_t sharp = 0) {
  return {pitch, sharp, reg, length};
}

using Melody = std::vector<CodeNote>;

Melody operator+(Melody a, const Melody& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The folk tune of tests/fixtures/sakura.abc, phrase by phrase.
const Melody SakuraA = {Note(La, Quarter), Note(La, Quarter), Note(Si, Half)};
const Melody SakuraB = {Note(La, Quarter), Note(Si, Quarter), Note(Do, Quarter, High), Note(Si, Quarter),
                        Note(La, Quarter), Note(Si, Eighth),  Note(La, Eighth),        Note(Fa, Half)};
const Melody SakuraC = {Note(Mi, Quarter), Note(Do, Quarter), Note(Mi, Quarter), Note(Fa, Quarter),
                        Note(Mi, Quarter), Note(Mi, Eighth),  Note(Do, Eighth),  Note(Si, Half, Low)};
const Melody SakuraEnd = {Note(Mi, Quarter), Note(Fa, Quarter), Note(Si, Eighth),
                          Note(La, Eighth),  Note(Fa, Quarter), Note(Mi, Whole)};
const QString SakuraCodeA = u"6　　→　　6　　7　　*×6　　"_qs;
const QString SakuraCodeB = u"6　　7　　1×5　　7　　6　　7　　*×2　　6　　*×2　　4　　*×6　　"_qs;
const QString SakuraCodeC = u"3　　1　　3　　4　　3　　→　　3　　*×2　　1　　*×2　　7×2　　*×6　　"_qs;
const QString SakuraCodeEnd = u"3　　4　　7　　*×2　　6　　*×2　　4　　3　　*×4　　"_qs;

QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(TONARIK_FIXTURES_DIR "/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read fixture %s", name);
  return file.readAll();
}

}  // namespace

class ImportPlaybackTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tonarik::SetUpApplication(*qApp); }

  void importedMelodyPlaysBack_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("tracksAsked");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Melody>("melody");
    QTest::addColumn<int>("tempo");

    // abc2midi's file: the tempo track, the tune, an accompaniment of more
    // notes and a wood block on the drum channel above the tune.
    QTest::newRow("MIDI from a music program")
        << u"sakura.mid"_qs << Fixture("sakura.mid") << true
        << SakuraCodeA + SakuraCodeA + SakuraCodeB + SakuraCodeC + SakuraCodeB + SakuraCodeC + SakuraCodeA +
               SakuraCodeA + SakuraCodeEnd
        << SakuraA + SakuraA + SakuraB + SakuraC + SakuraB + SakuraC + SakuraA + SakuraA + SakuraEnd << 80;
    QTest::newRow("MML line")
        << u"scale.mml"_qs << QByteArray("t140 l8 o4 cdefgab>c4\n") << false
        << u"1　　*×2　　2　　*×2　　3　　*×2　　4　　*×2　　5　　*×2　　6　　*×2　　7　　*×2　　1×5　　"_qs
        << Melody{Note(Do, Eighth), Note(Re, Eighth), Note(Mi, Eighth), Note(Fa, Eighth),
                  Note(So, Eighth), Note(La, Eighth), Note(Si, Eighth), Note(Do, Quarter, High)}
        << 140;
    // Written an octave above the phone's registers: the whole tune moves down.
    QTest::newRow("RTTTL ringtone")
        << u"tonarik.rtttl"_qs << QByteArray("Tonarik:d=8,o=5,b=112:c,e,g,c6,4p,g,4c6,2a#,8d#6.\n") << false
        << u"1　　*×2　　3　　*×2　　5　　*×2　　1×5　　*×2　　0　　5　　*×2　　1×5　　6×2　　*×6　　2×6　　*　　"_qs
        << Melody{Note(Do, Eighth),        Note(Mi, Eighth),          Note(So, Eighth),
                  Note(Do, Eighth, High),  Note(Rest, Quarter),       Note(So, Eighth),
                  Note(Do, Quarter, High), Note(La, Half, Middle, 1), Note(Re, DottedEighth, High, 1)}
        << 112;
  }

  void importedMelodyPlaysBack() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, tracksAsked);
    QFETCH(QString, code);
    QFETCH(Melody, melody);
    QFETCH(int, tempo);

    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    RecordingShellService shell;
    RecordingFileService files;
    RecordingAudioOutput audio;
    MainWindow window(shell, files, audio);
    window.show();
    files.openAnswer = tonarik::ChosenFile{path, 0};
    // The track the dialog proposes is taken as it is; a report of what was
    // adjusted is read and closed.
    WhenModal<tonarik::TrackDialog> tracks([](tonarik::TrackDialog& dialog) { dialog.accept(); });
    WhenModal<QMessageBox> report([](QMessageBox& box) { box.accept(); });
    window.findChild<QAction*>(u"Imp"_qs)->trigger();
    QCOMPARE(tracks.seen(), tracksAsked);
    QCOMPARE(window.findChild<QPlainTextEdit*>(u"Text1"_qs)->toPlainText(), code);

    window.findChild<QAction*>(u"Ply"_qs)->trigger();
    QVERIFY(audio.sounding());
    const tonarik::ToneSettings settings{.tempoBpm = tempo};
    audio.advanceTo(tonarik::Timeline(melody, settings).back().lastSample + 1);
    QTRY_VERIFY(!audio.sounding());
    QCOMPARE(audio.queued, tonarik::RenderAll(melody, settings));
  }

  // 試聴 in the track dialog plays the opening of the chosen track, fitted,
  // and says so while it plays; 停止 ends it, and so does closing the dialog.
  void previewPlaysTheOpeningOfTheChosenTrack() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"game.mid"_qs);
    QFile file(path);
    const QByteArray bytes = Fixture("midi/openmsx_keep_on_rolling.mid");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    RecordingShellService shell;
    RecordingFileService files;
    RecordingAudioOutput audio;
    MainWindow window(shell, files, audio);
    window.show();
    files.openAnswer = tonarik::ChosenFile{path, 0};
    bool soundingAfterStop = true;
    std::size_t heard = 0;
    QStringList seen;  // the button and the line under the list, step by step
    WhenModal<tonarik::TrackDialog> tracks([&](tonarik::TrackDialog& dialog) {
      auto* preview = dialog.findChild<QPushButton*>(u"Preview"_qs);
      auto* playing = dialog.findChild<QLabel*>(u"Playing"_qs);
      const auto look = [&] { seen << preview->text() + u'|' + playing->text(); };
      look();
      preview->click();
      look();
      // 停止 stops it at once.
      preview->click();
      look();
      soundingAfterStop = audio.sounding();
      preview->click();
      audio.advanceTo(std::int64_t{60} * tonarik::ToneSettings{}.sampleRate);
      heard = audio.queued.size();
      // Heard to its end, the button is 試聴 again.
      QTRY_COMPARE(preview->text(), u"試聴"_qs);
      look();
      dialog.reject();
    });
    window.findChild<QAction*>(u"Imp"_qs)->trigger();
    QVERIFY(tracks.seen());
    QVERIFY(!soundingAfterStop);
    QCOMPARE(seen, (QStringList{u"試聴|"_qs, u"停止|トラック 2 を試聴しています"_qs, u"試聴|"_qs, u"試聴|"_qs}));
    const auto rate = static_cast<std::size_t>(tonarik::ToneSettings{}.sampleRate);
    QVERIFY2(heard > 10 * rate && heard < 20 * rate, qPrintable(QString::number(heard / rate)));
    QVERIFY(!audio.sounding());
    QCOMPARE(window.findChild<QPlainTextEdit*>(u"Text1"_qs)->toPlainText(), QString());
  }
};

QTEST_MAIN(ImportPlaybackTest)
#include "import_playback_test.moc"
