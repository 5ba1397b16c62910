// Tests of the tone renderer: pitches, lengths, timbres and the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "code_note.h"
#include "tone_renderer.h"

namespace tonarik {
namespace {

constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, La = 5, Ti = 6, Rest = 7;
constexpr std::int16_t Quarter = 0, DottedEighth = 1, Eighth = 2, Sixteenth = 3, Whole = 4, DottedHalf = 5, Half = 6,
                       DottedQuarter = 7;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;
constexpr int Rate = 44100;

constexpr Waveform AllWaveforms[] = {Waveform::Square, Waveform::Triangle, Waveform::Sine};

CodeNote NoteOf(std::int16_t pitch, std::int16_t length, std::int16_t reg = Middle, std::int16_t sharp = 0) {
  return {pitch, sharp, reg, length};
}

CodeNote RestOf(std::int16_t length) { return {Rest, 0, 0, length}; }

ToneSettings Settings(int tempo, Waveform waveform = Waveform::Square) { return {tempo, waveform, Rate}; }

// Frequency from the rising zero crossings between the first and the last.
double MeasuredFrequency(const std::vector<std::int16_t>& x, std::int64_t first, std::int64_t end) {
  std::int64_t firstCrossing = -1, lastCrossing = -1, crossings = 0;
  for (std::int64_t n = first + 1; n < end; ++n) {
    if (x[static_cast<std::size_t>(n - 1)] < 0 && x[static_cast<std::size_t>(n)] >= 0) {
      if (firstCrossing < 0) firstCrossing = n;
      lastCrossing = n;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * Rate / static_cast<double>(lastCrossing - firstCrossing);
}

TEST(ToneRenderer, EveryPitchOfEveryRegisterSoundsAtItsFrequency) {
  struct Row {
    std::int16_t pitch, sharp;
    double middleHz;
  };
  const Row rows[] = {
      {Do, 0, 261.6256}, {Do, 1, 277.1826}, {Re, 0, 293.6648}, {Re, 1, 311.1270}, {Mi, 0, 329.6276}, {Fa, 0, 349.2282},
      {Fa, 1, 369.9944}, {So, 0, 391.9954}, {So, 1, 415.3047}, {La, 0, 440.0000}, {La, 1, 466.1638}, {Ti, 0, 493.8833},
  };
  struct Register {
    std::int16_t index;
    double factor;
  };
  const Register registers[] = {{Middle, 1.0}, {Low, 0.5}, {High, 2.0}};

  for (const Waveform waveform : AllWaveforms) {
    for (const auto& reg : registers) {
      for (const auto& row : rows) {
        const double expected = row.middleHz * reg.factor;
        const CodeNote n = NoteOf(row.pitch, Whole, reg.index, row.sharp);
        SCOPED_TRACE(testing::Message() << "pitch " << row.pitch << " sharp " << row.sharp << " register " << reg.index
                                        << " waveform " << static_cast<int>(waveform));
        EXPECT_NEAR(NoteFrequency(n), expected, 0.001);
        const std::vector<CodeNote> melody = {n};
        const auto samples = RenderAll(melody, Settings(120, waveform));
        EXPECT_NEAR(MeasuredFrequency(samples, 0, static_cast<std::int64_t>(samples.size())), expected,
                    expected * 0.005);
      }
    }
  }
  EXPECT_EQ(NoteFrequency(RestOf(Quarter)), 0);
}

// Every length, notes and rests, with a sharp and each register among them.
const std::vector<CodeNote> MixedMelody = {
    NoteOf(Do, Quarter),
    RestOf(Eighth),
    NoteOf(Mi, DottedEighth, Low),
    NoteOf(So, Sixteenth, High, 1),
    RestOf(Whole),
    NoteOf(La, DottedHalf),
    NoteOf(Ti, Half, High),
    RestOf(DottedQuarter),
    NoteOf(Fa, DottedQuarter, 0, 1),
    NoteOf(Re, Sixteenth),
    NoteOf(Re, Sixteenth),
    RestOf(Sixteenth),
};

TEST(ToneRenderer, EntriesStartAtTheirExactSampleAndNotesLeaveAGap) {
  const double beatsOfLength[] = {1, 0.75, 0.5, 0.25, 4, 3, 2, 1.5};
  for (const int tempo : {30, 97, 120, 300}) {
    SCOPED_TRACE(testing::Message() << "tempo " << tempo);
    const auto timeline = Timeline(MixedMelody, Settings(tempo));
    const auto samples = RenderAll(MixedMelody, Settings(tempo));
    ASSERT_EQ(timeline.size(), MixedMelody.size());
    double beats = 0;
    for (std::size_t i = 0; i < MixedMelody.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i);
      const CodeNote& n = MixedMelody[i];
      const auto first = std::llround(beats * 60 * Rate / tempo);
      beats += beatsOfLength[n.lengthIndex];
      const auto end = std::llround(beats * 60 * Rate / tempo);
      EXPECT_EQ(timeline[i], (EntryTiming{first, end - 1}));

      const auto sample = [&](std::int64_t k) { return samples[static_cast<std::size_t>(k)]; };
      std::int64_t soundEnd = first;
      if (n.pitchIndex != Rest) {
        const std::int64_t gap = std::max<std::int64_t>((end - first) / 16, Rate / 100);
        soundEnd = end - gap;
        EXPECT_NE(sample(first), 0);
        EXPECT_NE(sample(soundEnd - 1), 0);
      }
      for (std::int64_t k = soundEnd; k < end; ++k) ASSERT_EQ(sample(k), 0) << "sample " << k;
    }
    EXPECT_EQ(static_cast<std::int64_t>(samples.size()), std::llround(beats * 60 * Rate / tempo));
  }
  // A sixteenth at 120 is 5512.5 samples: the halves round up, one entry
  // long and one short, never piling up.
  const std::vector<CodeNote> sixteenths(4, NoteOf(Do, Sixteenth));
  EXPECT_EQ(Timeline(sixteenths, Settings(120)),
            (std::vector<EntryTiming>{{0, 5512}, {5513, 11024}, {11025, 16537}, {16538, 22049}}));
}

TEST(ToneRenderer, NotesRiseAndFallWithoutAJump) {
  const std::vector<CodeNote> melody = {NoteOf(La, Quarter), NoteOf(La, Sixteenth, High), NoteOf(Do, Whole, Low),
                                        NoteOf(Ti, Sixteenth, High)};
  const std::int64_t rampMin = Rate * 3 / 1000, rampMax = Rate * 5 / 1000;
  for (const Waveform waveform : AllWaveforms) {
    for (const int tempo : {30, 300}) {
      SCOPED_TRACE(testing::Message() << "waveform " << static_cast<int>(waveform) << " tempo " << tempo);
      const auto samples = RenderAll(melody, Settings(tempo, waveform));
      const auto timeline = Timeline(melody, Settings(tempo, waveform));
      // Silence before the melody and after it.
      const auto at = [&](std::int64_t k) {
        return k < 0 || k >= static_cast<std::int64_t>(samples.size())
                   ? 0
                   : static_cast<int>(samples[static_cast<std::size_t>(k)]);
      };
      int peak = 0;
      for (const auto s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
      EXPECT_GT(peak, 4000);
      EXPECT_LT(peak, 20000);

      for (const auto& entry : timeline) {
        std::int64_t soundEnd = entry.lastSample + 1;
        while (at(soundEnd - 1) == 0) --soundEnd;
        // Steps at the edges of the sound, where silence meets the tone.
        for (const std::int64_t k : {entry.firstSample, entry.firstSample + 1, soundEnd - 1, soundEnd})
          EXPECT_LE(std::abs(at(k) - at(k - 1)), peak / 50) << "sample " << k;
        // Still well below the peak a millisecond in, and at full level
        // once the ramp of 3-5 ms is over (square only: the other waves
        // are themselves low near their crossings).
        for (std::int64_t k = 0; k < rampMin / 3; ++k) {
          EXPECT_LE(std::abs(at(entry.firstSample + k)), peak / 3);
          EXPECT_LE(std::abs(at(soundEnd - 1 - k)), peak / 3);
        }
        if (waveform == Waveform::Square) {
          EXPECT_EQ(std::abs(at(entry.firstSample + rampMax)), peak);
          EXPECT_EQ(std::abs(at(soundEnd - 1 - rampMax)), peak);
          EXPECT_LT(std::abs(at(entry.firstSample + rampMin - 1)), peak);
        }
      }
    }
  }
}

TEST(ToneStream, AnyBlockSizeGivesTheSameSoundAsRenderingAtOnce) {
  for (const Waveform waveform : AllWaveforms) {
    const ToneSettings s = Settings(97, waveform);
    const auto whole = RenderAll(MixedMelody, s);
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{100'003}}) {
      SCOPED_TRACE(testing::Message() << "waveform " << static_cast<int>(waveform) << " block " << block);
      ToneStream stream(MixedMelody, s);
      EXPECT_EQ(stream.totalSamples(), static_cast<std::int64_t>(whole.size()));
      std::vector<std::int16_t> streamed;
      std::vector<std::int16_t> buffer(block);
      while (const std::size_t count = stream.fill(buffer)) {
        streamed.insert(streamed.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        ASSERT_EQ(stream.position(), static_cast<std::int64_t>(streamed.size()));
      }
      EXPECT_TRUE(streamed == whole);
      EXPECT_EQ(stream.fill(buffer), 0u);
    }
  }
}

TEST(ToneStream, EmptyMelodyIsSilentAndOver) {
  ToneStream stream({}, Settings(120));
  std::vector<std::int16_t> buffer(16);
  EXPECT_EQ(stream.totalSamples(), 0);
  EXPECT_EQ(stream.fill(buffer), 0u);
  EXPECT_TRUE(RenderAll({}, Settings(120)).empty());
  EXPECT_TRUE(Timeline({}, Settings(120)).empty());
}

TEST(ToneStream, LongMelodyEndsOnTheComputedSample) {
  // 10,000 sixteenths at 97 are 6,819.58… samples each: 68,195,876.29 in all.
  const std::vector<CodeNote> melody(10'000, NoteOf(So, Sixteenth));
  const ToneSettings s = Settings(97);
  const auto timeline = Timeline(melody, s);
  ASSERT_EQ(timeline.size(), melody.size());
  EXPECT_EQ(timeline.back(), (EntryTiming{68'189'057, 68'195'875}));

  ToneStream stream(melody, s);
  EXPECT_EQ(stream.totalSamples(), 68'195'876);
  std::vector<std::int16_t> buffer(4096);
  std::int64_t total = 0;
  std::int16_t lastEntryFirst = 0;
  while (const std::size_t count = stream.fill(buffer)) {
    const std::int64_t offset = timeline.back().firstSample - total;
    if (offset >= 0 && offset < static_cast<std::int64_t>(count)) lastEntryFirst = buffer[offset];
    total += static_cast<std::int64_t>(count);
  }
  EXPECT_EQ(total, 68'195'876);
  EXPECT_NE(lastEntryFirst, 0);
}

}  // namespace
}  // namespace tonarik
