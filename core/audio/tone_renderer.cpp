// Rendering code notes to 16-bit mono PCM, block by block.
#include "tone_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

// Positions are kept in whole sixteenth notes so that a long melody's
// boundaries never drift.
constexpr std::int64_t UnitsPerBeat = 4;

constexpr int MidiC3 = 48;
constexpr int MidiA4 = 69;
constexpr double HzA4 = 440.0;

// Peaks per timbre, below full scale and roughly level in loudness (the
// square carries the most energy for its peak).
constexpr std::int32_t SquarePeak = 8192;
constexpr std::int32_t TrianglePeak = 13000;
constexpr std::int32_t SinePeak = 11000;

// The pause that keeps repeated pitches apart, and the ramps at each end.
constexpr std::int64_t GapDivisor = 16;
constexpr int MinGapMilliseconds = 10;
constexpr int FadeMicroseconds = 4000;

constexpr int SineTableBits = 12;
constexpr int SineTableSize = 1 << SineTableBits;

// One period of the sine at its peak, with a guard entry for interpolation.
const std::array<std::int32_t, SineTableSize + 1>& SineTable() {
  static const auto table = [] {
    std::array<std::int32_t, SineTableSize + 1> t{};
    for (int i = 0; i <= SineTableSize; ++i)
      t[static_cast<std::size_t>(i)] =
          static_cast<std::int32_t>(std::lround(SinePeak * std::sin(2 * std::numbers::pi * i / SineTableSize)));
    return t;
  }();
  return table;
}

std::int64_t LengthUnits(const CodeNote& note) { return LengthSixteenths(note.lengthIndex); }

ToneSettings Usable(ToneSettings settings) {
  settings.tempoBpm = std::clamp(settings.tempoBpm, MinTempoBpm, MaxTempoBpm);
  if (settings.sampleRate <= 0) settings.sampleRate = DefaultSampleRate;
  return settings;
}

// The first sample of the sixteenth-note position `units`, rounded to the
// nearest sample: units × 60 × rate / (4 × tempo).
std::int64_t SampleAt(std::int64_t units, const ToneSettings& s) {
  const std::int64_t numerator = units * 60 * s.sampleRate;
  const std::int64_t denominator = UnitsPerBeat * s.tempoBpm;
  return (2 * numerator + denominator) / (2 * denominator);
}

// Phase steps of the 32-bit phase accumulator for one sample.
std::uint32_t PhaseIncrement(double hz, int sampleRate) {
  const double step = hz / sampleRate * 4294967296.0;
  return static_cast<std::uint32_t>(std::llround(std::fmod(step, 4294967296.0)));
}

// The waveform at phase `p` (a whole period is 2^32), at the timbre's peak.
inline std::int32_t SquareAt(std::uint32_t p) { return (p & 0x80000000u) ? -SquarePeak : SquarePeak; }

inline std::int32_t TriangleAt(std::uint32_t p) {
  // Shifted a quarter so that the wave starts at zero, rising.
  const auto t = static_cast<std::int32_t>(p + 0x40000000u);
  const std::int64_t magnitude = t < 0 ? -static_cast<std::int64_t>(t) : t;
  return static_cast<std::int32_t>(((magnitude - 0x40000000) * TrianglePeak) >> 30);
}

inline std::int32_t SineAt(const std::int32_t* table, std::uint32_t p) {
  const std::uint32_t index = p >> (32 - SineTableBits);
  const auto fraction = static_cast<std::int32_t>((p >> (16 - SineTableBits)) & 0xFFFFu);
  const std::int32_t a = table[index];
  const std::int32_t b = table[index + 1];
  return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * fraction) >> 16);
}

// Full-level samples of one note, from phase `phase` on. Written so that each
// sample depends only on its own index, which lets the compiler vectorise.
template <typename Wave>
void RenderSteady(std::int16_t* out, std::size_t count, std::uint32_t phase, std::uint32_t increment, Wave wave) {
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<std::int16_t>(wave(phase + static_cast<std::uint32_t>(i) * increment));
}

// Samples under a rising or falling ramp: `level` is the envelope of the
// first sample in 1/`scale` steps, and moves by `step` each sample.
template <typename Wave>
void RenderRamp(std::int16_t* out, std::size_t count, std::uint32_t phase, std::uint32_t increment, std::int64_t level,
                std::int64_t step, std::int64_t scale, Wave wave) {
  for (std::size_t i = 0; i < count; ++i, level += step)
    out[i] = static_cast<std::int16_t>(wave(phase + static_cast<std::uint32_t>(i) * increment) * level / scale);
}

}  // namespace

double NoteFrequency(const CodeNote& note) {
  const std::optional<int> semitone = SemitoneOf(note);
  if (!semitone) return 0;
  return HzA4 * std::exp2((MidiC3 + *semitone - MidiA4) / 12.0);
}

int PlayableTempoBpm(double bpm) { return std::clamp(static_cast<int>(std::lround(bpm)), MinTempoBpm, MaxTempoBpm); }

std::vector<EntryTiming> Timeline(std::span<const CodeNote> notes, const ToneSettings& settings) {
  const ToneSettings s = Usable(settings);
  std::vector<EntryTiming> timeline;
  timeline.reserve(notes.size());
  std::int64_t units = 0;
  std::int64_t first = 0;
  for (const CodeNote& note : notes) {
    units += LengthUnits(note);
    const std::int64_t next = SampleAt(units, s);
    timeline.push_back({first, next - 1});
    first = next;
  }
  return timeline;
}

ToneStream::ToneStream(std::vector<CodeNote> notes, const ToneSettings& settings)
    : m_notes(std::move(notes)), m_settings(Usable(settings)) {
  std::int64_t units = 0;
  for (const CodeNote& note : m_notes) units += LengthUnits(note);
  m_total = SampleAt(units, m_settings);
  startEntry();
}

std::int64_t ToneStream::totalSamples() const { return m_total; }

std::int64_t ToneStream::position() const { return m_position; }

void ToneStream::startEntry() {
  m_phase = 0;
  m_entryStart = m_position;
  if (m_entry >= m_notes.size()) {
    m_entryEnd = m_soundEnd = m_position;
    return;
  }
  const CodeNote& note = m_notes[m_entry];
  m_units += LengthUnits(note);
  m_entryEnd = SampleAt(m_units, m_settings);
  const std::int64_t length = m_entryEnd - m_entryStart;
  const double hz = NoteFrequency(note);
  if (hz <= 0) {
    m_soundEnd = m_entryStart;
    return;
  }
  const std::int64_t gap =
      std::max<std::int64_t>(length / GapDivisor, std::int64_t{m_settings.sampleRate} * MinGapMilliseconds / 1000);
  const std::int64_t sounding = std::max<std::int64_t>(length - gap, 0);
  m_soundEnd = m_entryStart + sounding;
  m_increment = PhaseIncrement(hz, m_settings.sampleRate);
  // A note too short for both ramps gets a shorter one, so it still rises and
  // falls to silence.
  m_fade = std::max<std::int64_t>(
      std::min<std::int64_t>(std::int64_t{m_settings.sampleRate} * FadeMicroseconds / 1'000'000, sounding / 2), 1);
}

std::size_t ToneStream::fill(std::span<std::int16_t> out) {
  std::size_t written = 0;
  while (written < out.size() && m_position < m_total) {
    if (m_position >= m_entryEnd) {
      ++m_entry;
      startEntry();
      continue;
    }
    std::int16_t* dest = out.data() + written;
    const std::size_t room = out.size() - written;
    std::size_t count;
    if (m_position >= m_soundEnd) {
      count =
          static_cast<std::size_t>(std::min<std::int64_t>(m_entryEnd - m_position, static_cast<std::int64_t>(room)));
      std::fill_n(dest, count, std::int16_t{0});
    } else {
      count = renderSound(dest, room);
    }
    written += count;
    m_position += static_cast<std::int64_t>(count);
  }
  return written;
}

// Renders up to `room` samples of the sounding part, stopping where the
// envelope changes its course: end of the rise, start of the fall, the end.
std::size_t ToneStream::renderSound(std::int16_t* out, std::size_t room) {
  const std::int64_t k = m_position - m_entryStart;
  const std::int64_t sounding = m_soundEnd - m_entryStart;
  const std::int64_t fallStart = sounding - m_fade;
  std::int64_t stop;
  // Levels run from 1/(fade+1) up to fade/(fade+1), so neither end of the
  // sound sits on a full step.
  std::int64_t level = 0;
  std::int64_t step = 0;
  if (k < m_fade) {
    stop = m_fade;
    level = k + 1;
    step = 1;
  } else if (k < fallStart) {
    stop = fallStart;
  } else {
    stop = sounding;
    level = sounding - k;
    step = -1;
  }
  const auto count = static_cast<std::size_t>(std::min<std::int64_t>(stop - k, static_cast<std::int64_t>(room)));
  const std::int64_t scale = m_fade + 1;
  const std::uint32_t phase = m_phase;
  const std::uint32_t inc = m_increment;
  const std::int32_t* table = SineTable().data();
  auto render = [&](auto wave) {
    if (step == 0)
      RenderSteady(out, count, phase, inc, wave);
    else
      RenderRamp(out, count, phase, inc, level, step, scale, wave);
  };
  switch (m_settings.waveform) {
    case Waveform::Triangle:
      render([](std::uint32_t p) { return TriangleAt(p); });
      break;
    case Waveform::Sine:
      render([table](std::uint32_t p) { return SineAt(table, p); });
      break;
    case Waveform::Square:
    default:
      render([](std::uint32_t p) { return SquareAt(p); });
      break;
  }
  m_phase = phase + static_cast<std::uint32_t>(count) * inc;
  return count;
}

std::vector<std::int16_t> RenderAll(std::span<const CodeNote> notes, const ToneSettings& settings) {
  ToneStream stream(std::vector<CodeNote>(notes.begin(), notes.end()), settings);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(stream.totalSamples()));
  stream.fill(samples);
  return samples;
}

}  // namespace tonarik
