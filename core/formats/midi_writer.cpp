// Writing a code's entries as a Standard MIDI File.
#include "midi_writer.h"

#include <cstdint>

#include "timbres.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr int TicksPerQuarter = 480;
constexpr int TicksPerSixteenth = TicksPerQuarter / 4;
constexpr std::uint8_t Channel = 0;  // channel 1
constexpr std::uint8_t Velocity = 100;
constexpr std::uint8_t ReleaseVelocity = 64;
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t Meta = 0xFF;
constexpr std::uint8_t Text = 0x01;
constexpr std::uint8_t TrackName = 0x03;
constexpr std::uint8_t Tempo = 0x51;
constexpr std::uint8_t TimeSignature = 0x58;
constexpr std::uint8_t EndOfTrack = 0x2F;
// 4/4, a metronome click every quarter (24 MIDI clocks), 8 32nds a quarter.
constexpr std::uint8_t FourFour[] = {4, 2, 24, 8};
constexpr std::uint64_t LongestDelta = 0x0FFFFFFF;

void BigEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void VariableLength(std::string& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (count > 1) out += static_cast<char>(groups[--count] | 0x80);
  out += static_cast<char>(groups[0]);
}

class TrackEvents {
 public:
  // The next event comes at `tick`. A pause longer than one delta time can
  // hold (a very long run of rests) is bridged by empty text events.
  void at(std::uint64_t tick) {
    while (tick - m_tick > LongestDelta) {
      VariableLength(m_bytes, LongestDelta);
      meta(Text, {});
      m_tick += LongestDelta;
    }
    VariableLength(m_bytes, static_cast<std::uint32_t>(tick - m_tick));
    m_tick = tick;
  }
  void bytes(std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t value : values) m_bytes += static_cast<char>(value);
  }
  void meta(std::uint8_t type, std::string_view data) {
    bytes({Meta, type});
    VariableLength(m_bytes, static_cast<std::uint32_t>(data.size()));
    m_bytes += data;
  }
  const std::string& data() const { return m_bytes; }
  void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

 private:
  std::string m_bytes;
  std::uint64_t m_tick = 0;
};

}  // namespace

ScoreFile WriteMidi(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  TrackEvents track;
  if (!settings.title.empty()) {
    track.at(0);
    track.meta(TrackName, ToUtf8(settings.title));
  }
  track.at(0);
  track.meta(TimeSignature, std::string_view(reinterpret_cast<const char*>(FourFour), sizeof FourFour));
  std::string tempo;
  BigEndian(tempo, static_cast<std::uint32_t>((60'000'000 + ScoreTempo(settings) / 2) / ScoreTempo(settings)), 3);
  track.at(0);
  track.meta(Tempo, tempo);
  track.at(0);
  track.bytes({static_cast<std::uint8_t>(ProgramChange | Channel),
               static_cast<std::uint8_t>(TimbreOf(settings.timbre).generalMidiProgram)});

  // A note is at most two events of four bytes with their deltas: room for
  // them at once, so a long melody's track does not grow step by step.
  track.reserve(64 + 10 * notes.size());
  std::uint64_t tick = 0;
  for (const CodeNote& note : notes) {
    const std::uint64_t end = tick + static_cast<std::uint64_t>(LengthSixteenths(note.lengthIndex) * TicksPerSixteenth);
    const int pitch = ScorePitch(note);
    if (pitch >= 0) {
      track.at(tick);
      track.bytes({static_cast<std::uint8_t>(NoteOn | Channel), static_cast<std::uint8_t>(pitch), Velocity});
      track.at(end);
      track.bytes({static_cast<std::uint8_t>(NoteOff | Channel), static_cast<std::uint8_t>(pitch), ReleaseVelocity});
    }
    tick = end;
  }
  // The track lasts to the end of the last entry, so a closing rest keeps its length.
  track.at(tick);
  track.meta(EndOfTrack, {});

  ScoreFile file;
  file.bytes = "MThd";
  BigEndian(file.bytes, 6, 4);
  BigEndian(file.bytes, 0, 2);  // format 0
  BigEndian(file.bytes, 1, 2);  // one track
  BigEndian(file.bytes, TicksPerQuarter, 2);
  file.bytes += "MTrk";
  BigEndian(file.bytes, static_cast<std::uint32_t>(track.data().size()), 4);
  file.bytes += track.data();
  return file;
}

}  // namespace tonarik
