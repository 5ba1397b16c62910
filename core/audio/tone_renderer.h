#pragma once
// The melody as sound: 16-bit mono PCM rendered from code notes, block by
// block on demand, so playback starts at once and memory does not grow with
// the melody.

#include <cstdint>
#include <span>
#include <vector>

#include "code_note.h"

namespace tonarik {

enum class Waveform { Square, Triangle, Sine };

inline constexpr int DefaultTempoBpm = 120;
inline constexpr int MinTempoBpm = 30;
inline constexpr int MaxTempoBpm = 300;
inline constexpr int DefaultSampleRate = 44100;

// A melody's own tempo as the tempo to play it at: the nearest whole number
// of beats within MinTempoBpm-MaxTempoBpm.
int PlayableTempoBpm(double bpm);

struct ToneSettings {
  int tempoBpm = DefaultTempoBpm;  // quarter-note beats per minute, 30-300 (others taken as the nearest)
  Waveform waveform = Waveform::Square;
  int sampleRate = DefaultSampleRate;

  bool operator==(const ToneSettings&) const = default;
};

// Where one entry lies in the sound: its first and last sample (the whole
// length, the gap before the next entry included).
struct EntryTiming {
  std::int64_t firstSample = 0;
  std::int64_t lastSample = 0;

  bool operator==(const EntryTiming&) const = default;
};

std::vector<EntryTiming> Timeline(std::span<const CodeNote> notes, const ToneSettings& settings);

// The frequency of a note in Hz (0 for a rest).
double NoteFrequency(const CodeNote& note);

class ToneStream {
 public:
  ToneStream(std::vector<CodeNote> notes, const ToneSettings& settings);

  // Writes the next samples into `out`; returns how many were written, fewer
  // than asked only at the end of the melody, 0 once it is over.
  std::size_t fill(std::span<std::int16_t> out);

  std::int64_t totalSamples() const;
  std::int64_t position() const;

 private:
  void startEntry();
  std::size_t renderSound(std::int16_t* out, std::size_t room);

  std::vector<CodeNote> m_notes;
  ToneSettings m_settings;
  std::int64_t m_total = 0;
  std::int64_t m_position = 0;
  std::size_t m_entry = 0;
  // The current entry: sixteenth notes up to its end, where it starts, where
  // its sound stops (the gap follows) and where it ends.
  std::int64_t m_units = 0;
  std::int64_t m_entryStart = 0;
  std::int64_t m_soundEnd = 0;
  std::int64_t m_entryEnd = 0;
  std::int64_t m_fade = 1;
  std::uint32_t m_phase = 0;
  std::uint32_t m_increment = 0;
};

// The whole melody at once (for files and tests).
std::vector<std::int16_t> RenderAll(std::span<const CodeNote> notes, const ToneSettings& settings);

}  // namespace tonarik
