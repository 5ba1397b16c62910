// Standard MIDI Files parsed: the cursor over the bytes, the chunks, the events.
#include "midi_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "decimal_text.h"
#include "general_midi.h"
#include "shift_jis.h"
#include "utf8.h"

namespace tonarik {

// A reader of our own. The MIDI readers that Debian packages were tried on
// damaged files and crashed (use-after-free, heap overflow, null-pointer
// reads), so none of them may read a file a user brings. This one reads
// through a cursor that checks every length before it reads, keeps no
// pointer into the bytes past a check, never recurses on the input, and
// holds at most MaxNotes notes however the file lies.

namespace {

// Enough for any real song (a dense piano piece has some tens of thousands)
// while a hostile file cannot make us hold more than a few tens of MiB.
constexpr std::size_t MaxNotes = 1'000'000;
constexpr std::size_t MaxNameChars = 200;

// "<what>（<offset> バイト目: <detail>）": what is wrong, then where, then
// what was expected there.
[[noreturn]] void fail(std::u16string_view what, std::size_t offset, std::u16string_view detail = {}) {
  std::u16string message(what);
  message += u"（" + DecimalText(static_cast<long long>(offset)) + u" バイト目";
  if (!detail.empty()) message += u": " + std::u16string(detail);
  message += u"）";
  throw MidiReadError{std::move(message), offset};
}

// The bytes of one chunk (or the whole file), with the file offset of its
// first byte so errors name the place in the file.
class Cursor {
 public:
  Cursor(std::string_view bytes, std::size_t base, std::u16string_view truncated)
      : m_bytes(bytes), m_base(base), m_truncated(truncated) {}

  std::size_t offset() const { return m_base + m_pos; }
  std::size_t remaining() const { return m_bytes.size() - m_pos; }
  bool atEnd() const { return m_pos == m_bytes.size(); }

  std::uint8_t peek(std::u16string_view expected) const {
    need(1, expected);
    return static_cast<std::uint8_t>(m_bytes[m_pos]);
  }
  std::uint8_t byte(std::u16string_view expected) {
    const std::uint8_t b = peek(expected);
    ++m_pos;
    return b;
  }
  std::uint32_t bigEndian(int size, std::u16string_view expected) {
    need(static_cast<std::size_t>(size), expected);
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<std::uint8_t>(m_bytes[m_pos++]);
    return value;
  }
  std::string_view take(std::size_t size, std::u16string_view expected) {
    need(size, expected);
    const std::string_view part = m_bytes.substr(m_pos, size);
    m_pos += size;
    return part;
  }
  // A variable-length number: seven bits a byte, high bit set on all but
  // the last, at most four bytes (so at most 0x0FFFFFFF).
  std::uint32_t variableLength(std::u16string_view expected) {
    const std::size_t start = offset();
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = byte(expected);
      value = (value << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return value;
    }
    fail(u"可変長の数が 4 バイトを超えています", start, expected);
  }

 private:
  void need(std::size_t size, std::u16string_view expected) const {
    if (size > remaining()) fail(m_truncated, offset(), std::u16string(expected) + u"がありません");
  }

  std::string_view m_bytes;
  std::size_t m_pos = 0;
  std::size_t m_base;
  std::u16string m_truncated;
};

// Names are UTF-8 in newer files and code page 932 in many Japanese ones;
// bytes that are neither show their ASCII part, with "?" for each other byte.
std::u16string NameText(std::string_view bytes) {
  const auto printable = [](char16_t c) { return (c < 0x20 || c == 0x7F) ? u' ' : c; };
  std::u16string out;
  if (DecodedText utf8 = FromUtf8(bytes); utf8.invalidSequences == 0) {
    out = std::move(utf8.text);
  } else {
    // Without a converter on this system the fallback below still shows the ASCII part.
    if (auto decoded = FromCodePage932(bytes); decoded && decoded->invalidSequences == 0)
      out = std::move(decoded->text);
    if (out.empty()) {
      for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        out += b >= 0x80 ? u'?' : static_cast<char16_t>(b);
      }
    }
  }
  for (char16_t& ch : out) ch = printable(ch);
  while (!out.empty() && out.back() == u' ') out.pop_back();
  if (out.size() > MaxNameChars) out.resize(MaxNameChars);
  return out;
}

// One MTrk chunk into `track`, event by event; tempo changes go to the
// song, wherever they are.
class TrackReader {
 public:
  TrackReader(Cursor& c, MidiTrack& track, std::vector<MidiTempoChange>& tempos, std::size_t& notesInSong,
              CancelCheck& cancel)
      : m_c(c), m_track(track), m_tempos(tempos), m_notesInSong(notesInSong), m_cancel(cancel) {
    m_heldSince.fill(-1);
  }

  void read() {
    while (!m_c.atEnd()) {
      m_cancel.step();
      m_tick += m_c.variableLength(u"イベントの時間");
      const std::size_t eventOffset = m_c.offset();
      const std::uint8_t status = m_c.peek(u"イベント");
      if (status == 0xFF) {
        if (!metaEvent()) break;
      } else if (status == 0xF0 || status == 0xF7) {
        systemExclusive();
      } else {
        channelEvent(channelStatus(status, eventOffset), eventOffset);
      }
    }
    finish();
  }

 private:
  // A meta event: the track's first name, a tempo; false at the end of the
  // track, after which whatever follows in the chunk is not part of it.
  bool metaEvent() {
    m_c.byte(u"イベント");
    const std::uint8_t type = m_c.byte(u"メタイベントの種類");
    const std::uint32_t length = m_c.variableLength(u"メタイベントの長さ");
    const std::string_view data = m_c.take(length, u"メタイベントの中身");
    if (type == 0x2F) return false;
    if (type == 0x03 && !m_nameSeen) {
      m_track.name = NameText(data);
      m_nameSeen = true;
    } else if (type == 0x51 && data.size() >= 3) {
      const std::uint32_t microsPerQuarter = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[0])) << 16) |
                                             (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[1])) << 8) |
                                             static_cast<std::uint8_t>(data[2]);
      if (microsPerQuarter > 0) m_tempos.push_back(MidiTempoChange{m_tick, 60'000'000.0 / microsPerQuarter});
    }
    return true;
  }

  void systemExclusive() {
    m_c.byte(u"イベント");
    const std::uint32_t length = m_c.variableLength(u"システムエクスクルーシブの長さ");
    m_c.take(length, u"システムエクスクルーシブの中身");
  }

  // The status of a channel event: its own byte, or the running status.
  // Kept across meta and system-exclusive events: the standard cancels it
  // there, but writers that rely on it exist and nothing else could be meant.
  std::uint8_t channelStatus(std::uint8_t status, std::size_t eventOffset) {
    if (status > 0xF0)
      fail(u"MIDI ファイルにないイベントです", eventOffset, u"ステータスバイト " + DecimalText(status));
    if (status >= 0x80) {
      m_c.byte(u"イベント");
      m_runningStatus = status;
      return status;
    }
    if (m_runningStatus == 0)
      fail(u"ステータスバイトがありません", eventOffset, u"前のイベントがないのでランニングステータスが使えません");
    return m_runningStatus;
  }

  int dataByte() {
    const std::size_t where = m_c.offset();
    const std::uint8_t b = m_c.byte(u"イベントのデータ");
    if (b >= 0x80) fail(u"イベントのデータが足りません", where, u"0-127 のデータバイトが必要です");
    return static_cast<int>(b);
  }

  // Notes on and off, and the track's first program outside the drums.
  void channelEvent(std::uint8_t status, std::size_t eventOffset) {
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int first = dataByte();
    const int second = (kind == 0xC0 || kind == 0xD0) ? 0 : dataByte();
    if (kind == 0x90 && second > 0) {
      // The same pitch struck again while it sounds: the first one ends here.
      endNote(channel, first, m_tick, eventOffset);
      m_heldSince[static_cast<std::size_t>(channel * 128 + first)] = m_tick;
      ++m_held;
    } else if (kind == 0x80 || kind == 0x90) {
      endNote(channel, first, m_tick, eventOffset);
    } else if (kind == 0xC0 && !m_programSeen && channel != MidiDrumChannel) {
      m_track.instrument = std::u16string(GeneralMidiProgramNames[static_cast<std::size_t>(first)]);
      m_programSeen = true;
    }
  }

  void endNote(int channel, int pitch, long long at, std::size_t where) {
    long long& since = m_heldSince[static_cast<std::size_t>(channel * 128 + pitch)];
    if (since < 0) return;  // a note-off for a note that is not sounding
    if (m_notesInSong == MaxNotes)
      fail(u"音符が多すぎます", where,
           u"読める音符は " + DecimalText(static_cast<long long>(MaxNotes)) + u" 個までです");
    ++m_notesInSong;
    m_track.notes.push_back(MidiNote{pitch, channel, since, at});
    since = -1;
    --m_held;
  }

  // Notes still on when the track ends stop at its last tick; the notes in
  // the order they start.
  void finish() {
    for (int channel = 0; channel < 16 && m_held > 0; ++channel)
      for (int pitch = 0; pitch < 128; ++pitch) endNote(channel, pitch, m_tick, m_c.offset());
    std::stable_sort(m_track.notes.begin(), m_track.notes.end(), [](const MidiNote& a, const MidiNote& b) {
      if (a.onTick != b.onTick) return a.onTick < b.onTick;
      return a.pitch != b.pitch ? a.pitch < b.pitch : a.channel < b.channel;
    });
    m_track.drums =
        !m_track.notes.empty() && std::all_of(m_track.notes.begin(), m_track.notes.end(),
                                              [](const MidiNote& n) { return n.channel == MidiDrumChannel; });
  }

  Cursor& m_c;
  MidiTrack& m_track;
  std::vector<MidiTempoChange>& m_tempos;
  std::size_t& m_notesInSong;
  CancelCheck& m_cancel;
  std::array<long long, 16 * 128> m_heldSince;  // tick of the sounding note-on, -1 when none
  std::uint8_t m_runningStatus = 0;
  long long m_tick = 0;
  int m_held = 0;
  bool m_programSeen = false;
  bool m_nameSeen = false;
};

void ReadTrack(Cursor& c, MidiTrack& track, std::vector<MidiTempoChange>& tempos, std::size_t& notesInSong,
               CancelCheck& cancel) {
  TrackReader(c, track, tempos, notesInSong, cancel).read();
}

MidiSong ReadSong(std::string_view bytes, CancelCheck cancel) {
  Cursor file(bytes, 0, u"ファイルが途中で切れています");
  if (bytes.size() < 4 || bytes.substr(0, 4) != "MThd") fail(u"MIDIファイルではありません", 0, u"MThd がありません");
  file.take(4, u"MThd");
  const std::size_t headerLengthOffset = file.offset();
  const std::uint32_t headerLength = file.bigEndian(4, u"ヘッダーの長さ");
  if (headerLength < 6) fail(u"MIDI ファイルのヘッダーが短すぎます", headerLengthOffset, u"6 バイト以上が必要です");
  const std::size_t headerStart = file.offset();
  Cursor header(file.take(headerLength, u"ヘッダー"), headerStart, u"ヘッダーが途中で切れています");

  MidiSong song;
  const std::size_t formatOffset = header.offset();
  song.format = static_cast<int>(header.bigEndian(2, u"形式"));
  if (song.format == 2)
    fail(u"形式 2（独立した曲の集まり）の MIDI ファイルは読み込めません", formatOffset, u"形式 0 か 1 が必要です");
  if (song.format > 2)
    fail(u"MIDI ファイルの形式 " + DecimalText(song.format) + u" は不明です", formatOffset, u"形式 0 か 1 が必要です");
  const auto declaredTracks = static_cast<int>(header.bigEndian(2, u"トラックの数"));
  const std::size_t divisionOffset = header.offset();
  const std::uint32_t division = header.bigEndian(2, u"分解能");
  if (division & 0x8000)
    fail(u"SMPTE の時間単位で書かれた MIDI ファイルは読み込めません", divisionOffset,
         u"四分音符あたりの分解能が必要です");
  if (division == 0) fail(u"MIDI ファイルの分解能が 0 です", divisionOffset, u"1 以上が必要です");
  song.ticksPerQuarter = static_cast<int>(division);

  std::size_t notesInSong = 0;
  while (static_cast<int>(song.tracks.size()) < declaredTracks) {
    const int trackNumber = static_cast<int>(song.tracks.size()) + 1;
    if (file.atEnd())
      fail(u"ファイルが途中で切れています", file.offset(),
           u"ヘッダーではトラックは " + DecimalText(declaredTracks) + u" 個ですが、トラック " +
               DecimalText(trackNumber) + u" がありません");
    const std::string_view id = file.take(4, u"チャンクの種類");
    const std::size_t lengthOffset = file.offset();
    const std::uint32_t length = file.bigEndian(4, u"チャンクの長さ");
    if (length > file.remaining())
      fail(u"チャンクの長さがファイルの残りを超えています", lengthOffset,
           u"長さは " + DecimalText(length) + u" バイト、残りは " +
               DecimalText(static_cast<long long>(file.remaining())) + u" バイトです");
    const std::size_t chunkStart = file.offset();
    const std::string_view chunk = file.take(length, u"チャンク");
    if (id != "MTrk") continue;  // chunks of other kinds may be added to the format; they are skipped
    MidiTrack& track = song.tracks.emplace_back();
    track.number = trackNumber;
    Cursor trackCursor(chunk, chunkStart, u"トラック " + DecimalText(trackNumber) + u" が途中で切れています");
    ReadTrack(trackCursor, track, song.tempos, notesInSong, cancel);
  }
  // Some writers count fewer tracks in the header than they write; the
  // tracks that follow are read too, while whole ones follow. Anything else
  // after the last track is not part of the song.
  song.declaredTracks = declaredTracks;
  for (;;) {
    const int trackNumber = static_cast<int>(song.tracks.size()) + 1;
    if (file.remaining() < 8 || bytes.substr(file.offset(), 4) != "MTrk") break;
    file.take(4, u"チャンクの種類");
    const std::uint32_t length = file.bigEndian(4, u"チャンクの長さ");
    if (length > file.remaining()) break;
    const std::size_t chunkStart = file.offset();
    MidiTrack& track = song.tracks.emplace_back();
    track.number = trackNumber;
    Cursor trackCursor(file.take(length, u"チャンク"), chunkStart,
                       u"トラック " + DecimalText(trackNumber) + u" が途中で切れています");
    ReadTrack(trackCursor, track, song.tempos, notesInSong, cancel);
  }
  std::stable_sort(song.tempos.begin(), song.tempos.end(),
                   [](const MidiTempoChange& a, const MidiTempoChange& b) { return a.tick < b.tick; });
  return song;
}

}  // namespace

MidiReading ReadMidi(std::string_view bytes, CancelCheck cancel) {
  try {
    return ReadSong(bytes, cancel);
  } catch (const MidiReadError& failure) {
    return Unexpected(failure);
  }
}

}  // namespace tonarik
