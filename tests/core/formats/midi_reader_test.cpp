// Tests of the MIDI reader, the track it proposes and the voice taken from a track.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "midi_melody_choice.h"
#include "midi_reader.h"
#include "midi_test_files.h"

namespace tonarik {

void PrintTo(const MidiNote& n, std::ostream* os) {
  *os << "{pitch " << n.pitch << ", channel " << n.channel << ", " << n.onTick << "-" << n.offTick << "}";
}
void PrintTo(const VoiceNote& n, std::ostream* os) {
  *os << "{" << n.midiPitch << " at " << n.onsetBeats << " for " << n.durationBeats << "}";
}

namespace {

using midifile::Bytes;
using midifile::Chunk;
using midifile::Header;
using midifile::Track;

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One track's events, in a format 0 file of 96 ticks a quarter.
std::string OneTrack(const std::string& events) { return Header(0, 1, 96) + Chunk("MTrk", events); }

struct NotesCase {
  const char* name;
  std::string file;
  std::vector<MidiNote> notes;  // of track 1
};

void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class ReadMidiNotes : public ::testing::TestWithParam<NotesCase> {};

TEST_P(ReadMidiNotes, GivesTheNotesOfTheTrack) {
  const MidiReading reading = ReadMidi(GetParam().file);
  ASSERT_TRUE(reading) << Narrow(reading.error().message);
  ASSERT_EQ(reading->tracks.size(), 1u);
  EXPECT_EQ(reading->tracks[0].notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ReadMidiNotes,
    ::testing::Values(
        NotesCase{"NoteOnThenNoteOff", OneTrack(Track().on(0, 0, 60).off(96, 0, 60).end().events()), {{60, 0, 0, 96}}},
        NotesCase{"VelocityZeroEndsTheNote",
                  OneTrack(Track().on(10, 2, 64).on(48, 2, 64, 0).end().events()),
                  {{64, 2, 10, 58}}},
        NotesCase{"RunningStatus",
                  // 90 3C 64, then 3C 00 and 3E 64 and 3E 00 with the status left out
                  OneTrack(Bytes({0, 0x90, 60, 100, 96, 60, 0, 0, 62, 100, 48, 62, 0}) + Track().end().events()),
                  {{60, 0, 0, 96}, {62, 0, 96, 144}}},
        NotesCase{"RunningStatusAcrossAMetaEvent",
                  OneTrack(Bytes({0, 0x90, 60, 100, 0, 0xFF, 0x01, 1, 'x', 96, 60, 0}) + Track().end().events()),
                  {{60, 0, 0, 96}}},
        NotesCase{"SysExAndOtherMetaEventsSkipped",
                  OneTrack(Bytes({0, 0xF0, 3, 0x7E, 0x7F, 0xF7, 0, 0xF7, 1, 0x01, 0, 0xFF, 0x7F, 2, 1, 2}) +
                           Track().on(0, 0, 60).off(96, 0, 60).end().events()),
                  {{60, 0, 0, 96}}},
        NotesCase{"ChordSortedByOnsetThenPitch",
                  OneTrack(Track()
                               .on(0, 0, 67)
                               .on(0, 0, 60)
                               .on(0, 0, 64)
                               .off(96, 0, 60)
                               .off(0, 0, 64)
                               .off(0, 0, 67)
                               .end()
                               .events()),
                  {{60, 0, 0, 96}, {64, 0, 0, 96}, {67, 0, 0, 96}}},
        NotesCase{"SamePitchStruckAgainEndsTheFirst",
                  OneTrack(Track().on(0, 0, 60).on(48, 0, 60).off(48, 0, 60).off(48, 0, 60).end().events()),
                  {{60, 0, 0, 48}, {60, 0, 48, 96}}},
        NotesCase{"SamePitchOnTwoChannelsKeptApart",
                  OneTrack(Track().on(0, 0, 60).on(0, 1, 60).off(48, 1, 60).off(48, 0, 60).end().events()),
                  {{60, 0, 0, 96}, {60, 1, 0, 48}}},
        NotesCase{"NoteLeftOnEndsAtTheLastTick", OneTrack(Track().on(0, 0, 72).end(200).events()), {{72, 0, 0, 200}}},
        NotesCase{"NoEndOfTrackEvent", OneTrack(Track().on(0, 0, 72).off(50, 0, 72).events()), {{72, 0, 0, 50}}},
        NotesCase{"EventsAfterEndOfTrackIgnored",
                  OneTrack(Track().on(0, 0, 60).off(96, 0, 60).end().on(0, 0, 70).events()),
                  {{60, 0, 0, 96}}},
        NotesCase{"UnknownChunkSkipped",
                  Header(0, 1, 96) + Chunk("XFIH", "\x01\x02\x03") +
                      Chunk("MTrk", Track().on(0, 0, 60).off(96, 0, 60).end().events()),
                  {{60, 0, 0, 96}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMidi, FormatOneTracksNamesInstrumentsAndTempos) {
  const std::string file = midifile::Song(
      1, 480,
      {Track().name("Conductor").tempo(0, 500'000).tempo(1920, 400'000).end(),
       Track().name("Melody").program(0, 0, 73).melody(0, {{72, 480}, {74, 480}}).tempo(0, 600'000).end(),
       Track().name("Drums").program(0, 9, 0).melody(9, {{36, 240}, {38, 240}}).end()});
  const MidiReading reading = ReadMidi(file);
  ASSERT_TRUE(reading) << Narrow(reading.error().message);
  const MidiSong& song = *reading;
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.ticksPerQuarter, 480);
  ASSERT_EQ(song.tracks.size(), 3u);
  EXPECT_EQ(song.tracks[0], (MidiTrack{1, u"Conductor", u"", {}, false}));
  EXPECT_EQ(song.tracks[1], (MidiTrack{2, u"Melody", u"Flute", {{72, 0, 0, 480}, {74, 0, 480, 960}}, false}));
  EXPECT_EQ(song.tracks[2], (MidiTrack{3, u"Drums", u"", {{36, 9, 0, 240}, {38, 9, 240, 480}}, true}));
  // From every track, in the order of time.
  EXPECT_EQ(song.tempos, (std::vector<MidiTempoChange>{{0, 120}, {960, 100}, {1920, 150}}));
}

// A header that counts one track where the file holds the conductor and the
// melody: the melody is still found, the difference told; bytes after the
// last track are no track.
TEST(ReadMidi, TracksPastTheHeadersCountAreReadAndTheDifferenceTold) {
  const std::string file = Header(1, 1, 96) + Chunk("MTrk", Track().tempo(0, 500'000).end().events()) +
                           Chunk("MTrk", Track().melody(0, {{60, 96}, {62, 96}}).end().events()) +
                           std::string("\0\0MTr", 5);
  const MidiReading reading = ReadMidi(file);
  ASSERT_TRUE(reading) << Narrow(reading.error().message);
  ASSERT_EQ(reading->tracks.size(), 2u);
  EXPECT_EQ(reading->tracks[1].notes, (std::vector<MidiNote>{{60, 0, 0, 96}, {62, 0, 96, 192}}));
  EXPECT_EQ(MidiTrackToImport(*reading), 2);
  EXPECT_EQ(MidiTrackVoice(*reading, 2).warnings,
            (std::vector<std::u16string>{u"ヘッダーではトラックは 1 個ですが、2 個を読みました"}));
}

TEST(ReadMidi, TrackNameInUtf8OrCodePage932) {
  const auto nameOf = [](std::string_view name) {
    return ReadMidi(OneTrack(Track().name(name).end().events()))->tracks[0].name;
  };
  EXPECT_EQ(nameOf("\xE3\x83\xA1\xE3\x83\xAD\xE3\x83\x87\xE3\x82\xA3"), u"メロディ");
  EXPECT_EQ(nameOf("\x83\x81\x83\x8D Lead"), u"メロ Lead");  // code page 932
  EXPECT_EQ(nameOf("\x81\xFF Lead"), u"?? Lead");
  EXPECT_EQ(nameOf("Piano\r\n"), u"Piano");
}

struct ErrorCase {
  const char* name;
  std::string file;
  std::u16string error;
  std::size_t offset;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReadMidiErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadMidiErrors, SaysWhatIsWrongAndWhere) {
  const MidiReading reading = ReadMidi(GetParam().file);
  EXPECT_FALSE(reading);
  EXPECT_EQ(Narrow(reading.error().message), Narrow(GetParam().error));
  EXPECT_EQ(reading.error().offset, GetParam().offset);
}

const std::string Good = Track().on(0, 0, 60).off(96, 0, 60).end().events();

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, ReadMidiErrors,
    ::testing::Values(
        ErrorCase{"Empty", "", u"MIDIファイルではありません（0 バイト目: MThd がありません）", 0},
        ErrorCase{"NotMidi", "RIFF....WAVE", u"MIDIファイルではありません（0 バイト目: MThd がありません）", 0},
        ErrorCase{"HeaderCut", Header(0, 1, 96).substr(0, 11),
                  u"ファイルが途中で切れています（8 バイト目: ヘッダーがありません）", 8},
        ErrorCase{"HeaderTooShort", "MThd" + midifile::BigEndian(4, 4) + Bytes({0, 0, 0, 1}),
                  u"MIDI ファイルのヘッダーが短すぎます（4 バイト目: 6 バイト以上が必要です）", 4},
        ErrorCase{"FormatTwo", Header(2, 1, 96) + Chunk("MTrk", Good),
                  u"形式 2（独立した曲の集まり）の MIDI ファイルは読み込めません（8 バイト目: 形式 0 か 1 が必要です）",
                  8},
        ErrorCase{"SmpteDivision", Header(0, 1, 0xE728) + Chunk("MTrk", Good),
                  u"SMPTE の時間単位で書かれた MIDI ファイルは読み込めません（12 バイト目: "
                  u"四分音符あたりの分解能が必要です）",
                  12},
        ErrorCase{
            "ChunkLengthPastTheEnd", Header(0, 1, 96) + "MTrk" + midifile::BigEndian(1000, 4) + Good,
            u"チャンクの長さがファイルの残りを超えています（18 バイト目: 長さは 1000 バイト、残りは 12 バイトです）",
            18},
        ErrorCase{"ChunkLengthCut", Header(0, 1, 96) + "MTrk" + Bytes({0, 0}),
                  u"ファイルが途中で切れています（18 バイト目: チャンクの長さがありません）", 18},
        ErrorCase{
            "TrackMissing", Header(1, 2, 96) + Chunk("MTrk", Good),
            u"ファイルが途中で切れています（34 バイト目: ヘッダーではトラックは 2 個ですが、トラック 2 がありません）",
            34},
        ErrorCase{"EventCutByTheChunkLength", Header(0, 1, 96) + Chunk("MTrk", Bytes({0, 0x90, 60})),
                  u"トラック 1 が途中で切れています（25 バイト目: イベントのデータがありません）", 25},
        ErrorCase{"MetaLengthPastTheChunk", Header(0, 1, 96) + Chunk("MTrk", Bytes({0, 0xFF, 0x03, 20, 'a'})),
                  u"トラック 1 が途中で切れています（26 バイト目: メタイベントの中身がありません）", 26},
        ErrorCase{"VariableLengthOfFiveBytes",
                  Header(0, 1, 96) + Chunk("MTrk", Bytes({0x81, 0x82, 0x83, 0x84, 0x05, 0x90, 60, 100})),
                  u"可変長の数が 4 バイトを超えています（22 バイト目: イベントの時間）", 22},
        ErrorCase{
            "RunningStatusWithNoStatus", Header(0, 1, 96) + Chunk("MTrk", Bytes({0, 60, 100})),
            u"ステータスバイトがありません（23 バイト目: 前のイベントがないのでランニングステータスが使えません）", 23},
        ErrorCase{"StatusWhereDataIsExpected", Header(0, 1, 96) + Chunk("MTrk", Bytes({0, 0x90, 0x90, 100})),
                  u"イベントのデータが足りません（24 バイト目: 0-127 のデータバイトが必要です）", 24}),
    [](const auto& info) { return std::string(info.param.name); });

// A melody an octave above an accompaniment that strikes three notes a beat,
// a bass line below, drums that strike more than anyone, and bells that ring
// twice above everything.
std::vector<Track> Band() {
  Track accompaniment;
  for (int bar = 0; bar < 8; ++bar)
    accompaniment.on(0, 1, 60).on(0, 1, 64).on(0, 1, 67).off(96, 1, 60).off(0, 1, 64).off(0, 1, 67);
  Track drums;
  for (int beat = 0; beat < 32; ++beat) drums.on(0, 9, 42).off(24, 9, 42);
  Track bass;
  for (int beat = 0; beat < 8; ++beat) bass.on(0, 2, 36).off(96, 2, 36);
  return {Track().tempo(0, 500'000).end(),
          accompaniment.end(),
          drums.end(),
          bass.end(),
          Track().melody(0, {{72, 192}, {74, 96}, {76, 96}, {77, 192}, {76, 192}}).end(),
          Track().melody(3, {{0, 384}, {96, 24}, {0, 168}, {98, 24}}).end()};
}

TEST(DefaultMidiTrack, PrefersTheMonophonicTrackOnTopOverChordsBassDrumsAndBells) {
  const MidiReading reading = ReadMidi(midifile::Song(1, 96, Band()));
  ASSERT_TRUE(reading) << Narrow(reading.error().message);
  EXPECT_EQ(DefaultMidiTrack(*reading), 5);
}

TEST(DefaultMidiTrack, TheCountBreaksATieAndDrumsNeverWin) {
  const auto choice = [](std::vector<Track> tracks) {
    return DefaultMidiTrack(*ReadMidi(midifile::Song(1, 96, tracks)));
  };
  EXPECT_EQ(choice({Track().melody(0, {{60, 96}}).end(), Track().melody(0, {{60, 96}, {60, 96}}).end()}), 2);
  EXPECT_EQ(choice({Track().melody(9, {{80, 96}, {80, 96}}).end(), Track().melody(0, {{40, 96}}).end()}), 2);
  EXPECT_EQ(choice({Track().melody(9, {{80, 96}}).end(), Track().end()}), 0);
}

TEST(MidiTrackToImport, TheDefaultTrackElseTheFirstWithNotes) {
  const auto choice = [](std::vector<Track> tracks) {
    return MidiTrackToImport(*ReadMidi(midifile::Song(1, 96, tracks)));
  };
  EXPECT_EQ(choice({Track().melody(9, {{80, 96}, {80, 96}}).end(), Track().melody(0, {{40, 96}}).end()}), 2);
  EXPECT_EQ(choice({Track().end(), Track().melody(9, {{80, 96}}).end(), Track().melody(9, {{36, 96}}).end()}), 2);
  EXPECT_EQ(choice({Track().end()}), 0);
}

struct VoiceCase {
  const char* name;
  Track track;
  std::vector<VoiceNote> notes;
  int chordsReduced;
};

void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.name; }

class TrackVoiceNotes : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(TrackVoiceNotes, KeepsTheTopNote) {
  const MidiReading reading = ReadMidi(OneTrack(GetParam().track.events()));
  ASSERT_TRUE(reading) << Narrow(reading.error().message);
  const MelodyVoice voice = MidiTrackVoice(*reading, 1);
  EXPECT_EQ(voice.notes, GetParam().notes);
  EXPECT_EQ(voice.chordsReduced, GetParam().chordsReduced);
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, TrackVoiceNotes,
    ::testing::Values(
        VoiceCase{"BeatsFromTicks", Track().melody(0, {{60, 96}, {0, 48}, {62, 24}}), {{60, 0, 1}, {62, 1.5, 0.25}}, 0},
        VoiceCase{"ChordGivesItsTopNote",
                  Track().on(0, 0, 60).on(0, 0, 67).on(0, 0, 64).off(96, 0, 60).off(0, 0, 64).off(0, 0, 67).melody(
                      0, {{62, 96}}),
                  {{67, 0, 1}, {62, 1, 1}},
                  1},
        VoiceCase{"HeldNoteEndsWhereAHigherOneStarts",
                  Track().on(0, 0, 60).on(48, 0, 72).off(48, 0, 72).off(96, 0, 60),
                  {{60, 0, 0.5}, {72, 0.5, 0.5}},
                  0},
        VoiceCase{"LowerNoteStruckUnderAHeldOneEntersWhenItEnds",
                  Track().on(0, 0, 64).on(72, 0, 62).off(24, 0, 64).off(96, 0, 62),
                  {{64, 0, 1}, {62, 1, 1}},
                  0},
        VoiceCase{"LowerNoteEndingUnderAHeldOneIsLeftOut",
                  Track().on(0, 0, 72).on(24, 0, 60).off(24, 0, 60).off(48, 0, 72),
                  {{72, 0, 1}},
                  1},
        VoiceCase{"HeldChordStaysOutUnderAStaccatoTune",
                  Track().on(0, 0, 48).on(0, 0, 76).off(24, 0, 76).on(72, 0, 77).off(24, 0, 77).off(72, 0, 48),
                  {{76, 0, 0.25}, {77, 1, 0.25}},
                  1},
        // Struck 2 ticks apart (96 per quarter), as programs roll a chord.
        VoiceCase{"RolledChordGivesItsTopNote",
                  Track().on(0, 0, 57).on(2, 0, 64).on(2, 0, 69).off(92, 0, 57).off(0, 0, 64).off(0, 0, 69).melody(
                      0, {{62, 96}}),
                  {{69, 0, 1}, {62, 1, 1}},
                  1},
        VoiceCase{"GraceNoteShorterThanAThirtySecondStaysANote",
                  Track().on(0, 0, 74).on(4, 0, 72).off(2, 0, 74).off(90, 0, 72),
                  {{74, 0, 6.0 / 96}, {72, 6.0 / 96, 90.0 / 96}},
                  0},
        VoiceCase{"DrumNotesInAMixedTrackLeftOut",
                  Track().on(0, 9, 81).on(0, 0, 60).off(96, 9, 81).off(0, 0, 60),
                  {{60, 0, 1}},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiTrackVoice, TempoIsTheFirstAndAChangeIsWarned) {
  const MidiSong song = *ReadMidi(midifile::Song(1, 96, Band()));
  const MelodyVoice voice = MidiTrackVoice(song, 5);
  EXPECT_EQ(voice.tempoBpm, 120);
  EXPECT_TRUE(voice.warnings.empty());

  const MidiSong changing =
      *ReadMidi(OneTrack(Track().tempo(0, 400'000).melody(0, {{60, 96}}).tempo(0, 600'000).end().events()));
  const MelodyVoice changed = MidiTrackVoice(changing, 1);
  EXPECT_EQ(changed.tempoBpm, 150);
  EXPECT_EQ(changed.warnings,
            (std::vector<std::u16string>{u"テンポが途中で 1 回変わります。最初のテンポ 150 を使います"}));
}

TEST(MidiTrackVoice, WarnsOfWhatItLeftOut) {
  const MidiSong song = *ReadMidi(midifile::Song(1, 96, {Track().end(), Track().on(0, 9, 40).on(0, 0, 60).end(96)}));
  EXPECT_EQ(MidiTrackVoice(song, 1).warnings, (std::vector<std::u16string>{u"トラック 1 には音符がありません"}));
  EXPECT_EQ(MidiTrackVoice(song, 2).warnings,
            (std::vector<std::u16string>{u"ドラム（チャンネル 10）の音符 1 個を除きました"}));
  EXPECT_EQ(MidiTrackVoice(song, 3).warnings, (std::vector<std::u16string>{u"トラック 3 はありません"}));
}

}  // namespace
}  // namespace tonarik
