// Tests of analysing a recorded melody: pitches, notes, tempo and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio_file.h"
#include "code_note.h"
#include "melody_fitting.h"
#include "note_rhythm.h"
#include "note_segmenter.h"
#include "pitch_tracker.h"
#include "recorded_melody.h"
#include "tone_renderer.h"

namespace tonarik {
namespace {

constexpr int Rate = 44100;

double HertzOf(double midiPitch) { return 440 * std::pow(2.0, (midiPitch - 69) / 12); }

// Tones made in the test: a sine whose pitch in MIDI numbers follows
// `pitchAt(seconds from its start)`, with short fades, after `silence`.
class Recording {
 public:
  Recording& silence(double seconds) {
    m_samples.insert(m_samples.end(), static_cast<std::size_t>(seconds * Rate), 0.0f);
    return *this;
  }
  Recording& tone(double seconds, const std::function<double(double)>& pitchAt, double amplitude = 0.5) {
    const auto count = static_cast<std::size_t>(seconds * Rate);
    const double fade = 0.01 * Rate;
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / Rate;
      m_phase += 2 * std::numbers::pi * HertzOf(pitchAt(t)) / Rate;
      const double edge = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
      m_samples.push_back(static_cast<float>(amplitude * edge * std::sin(m_phase)));
    }
    return *this;
  }
  Recording& steady(double seconds, int midiPitch) {
    return tone(seconds, [midiPitch](double) { return midiPitch; });
  }
  MonoAudio audio() const { return {m_samples, Rate}; }

 private:
  std::vector<float> m_samples;
  double m_phase = 0;
};

std::vector<int> PitchesOf(const RecordingAnalysis& analysis) {
  std::vector<int> pitches;
  for (const SungNote& note : analysis.notes) pitches.push_back(note.midiPitch);
  return pitches;
}

TEST(AnalyseRecording, EveryPitchOfThePhoneIsThatNote) {
  for (int pitch = 48; pitch <= 83; ++pitch) {
    const auto analysis = AnalyseRecording(Recording().silence(0.2).steady(0.5, pitch).silence(0.2).audio(), 120);
    ASSERT_TRUE(analysis) << pitch << ": " << analysis.error();
    EXPECT_EQ(PitchesOf(*analysis), std::vector<int>{pitch});
    EXPECT_NEAR(analysis->notes[0].onsetSeconds, 0.2, 0.03) << pitch;
    EXPECT_NEAR(analysis->notes[0].endSeconds, 0.7, 0.03) << pitch;
  }
}

TEST(AnalyseRecording, ASungNoteIsOneNoteOfItsSteadyPitch) {
  struct Row {
    const char* what;
    Recording recording;
    std::vector<int> pitches;
  };
  const auto vibrato = [](double t) { return 69 + 0.4 * std::sin(2 * std::numbers::pi * 5.5 * t); };
  const auto scoop = [](double t) { return t < 0.08 ? 68 + t / 0.08 : 69.0; };
  const auto drift = [](double t) { return 64 - 0.2 + 0.4 * t; };
  const Row rows[] = {
      {"vibrato of 40 cents", Recording().silence(0.1).tone(1.0, vibrato).silence(0.1), {69}},
      {"vibrato of 110 cents, then a step of a tone",
       Recording()
           .silence(0.1)
           .tone(1.2, [](double t) { return 69 + 1.1 * std::sin(2 * std::numbers::pi * 5 * t); })
           .steady(0.4, 71)
           .silence(0.1),
       {69, 71}},
      {"a scoop of 100 cents", Recording().silence(0.1).tone(0.5, scoop).silence(0.1), {69}},
      {"a slow drift of 40 cents", Recording().silence(0.1).tone(1.0, drift).silence(0.1), {64}},
      {"a repeat after 30 ms",
       Recording().silence(0.1).steady(0.3, 69).silence(0.03).steady(0.3, 69).silence(0.1),
       {69, 69}},
      {"a step of a semitone, legato", Recording().silence(0.1).steady(0.3, 69).steady(0.3, 70).silence(0.1), {69, 70}},
      {"a repeat, legato: its fades dip for 20 ms",
       Recording().silence(0.1).steady(0.3, 69).steady(0.3, 69).silence(0.1),
       {69, 69}},
      {"a trill of sixteenths at 120, legato, is no vibrato",
       Recording()
           .silence(0.1)
           .tone(1.0, [](double t) { return static_cast<int>(t / 0.125) % 2 == 0 ? 69.0 : 71.0; })
           .silence(0.1),
       {69, 71, 69, 71, 69, 71, 69, 71}},
      {"an overshoot of 60 ms at the onset, as a consonant gives",
       Recording().silence(0.1).tone(0.5, [](double t) { return t < 0.06 ? 70.5 : 69.0; }).silence(0.1),
       {69}},
      {"a slip of the tracker an octave down for 60 ms between notes",
       Recording()
           .silence(0.1)
           .tone(0.66, [](double t) { return t < 0.3    ? 72.0
                                             : t < 0.36 ? 60.0
                                                        : 74.0; })
           .silence(0.1),
       {72, 74}},
      {"a quiet note after a loud one",
       Recording()
           .silence(0.1)
           .steady(0.3, 60)
           .tone(
               0.3, [](double) { return 62; }, 0.05)
           .silence(0.1),
       {60, 62}},
  };
  for (const Row& row : rows) {
    const auto analysis = AnalyseRecording(row.recording.audio(), 120);
    ASSERT_TRUE(analysis) << row.what << ": " << analysis.error();
    EXPECT_EQ(PitchesOf(*analysis), row.pitches) << row.what;
  }
}

TEST(AnalyseRecording, TwoNotesOverlappingAreNotTheirCommonPeriod) {
  // A release of 311 Hz under the attack of 208 Hz for 150 ms: together they
  // repeat at 104 Hz, a twelfth under the first and an octave under the
  // second, which is neither note.
  std::vector<float> samples(static_cast<std::size_t>(0.1 * Rate), 0.0f);
  const auto add = [&](double from, double seconds, int midiPitch, double fadeOut) {
    const auto start = static_cast<std::size_t>(from * Rate);
    const auto count = static_cast<std::size_t>(seconds * Rate);
    if (samples.size() < start + count) samples.resize(start + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / Rate;
      const double left = seconds - t;
      const double gain = std::min({1.0, t / 0.01, left < fadeOut ? left / fadeOut : 1.0});
      double wave = 0;
      for (int harmonic = 1; harmonic <= 4; ++harmonic)
        wave += std::sin(2 * std::numbers::pi * harmonic * HertzOf(midiPitch) * t) / harmonic;
      samples[start + i] += static_cast<float>(0.2 * gain * wave);
    }
  };
  add(0.1, 0.5, 63, 0.02);
  add(0.45, 0.5, 56, 0.01);
  samples.resize(samples.size() + static_cast<std::size_t>(0.1 * Rate), 0.0f);
  const auto analysis = AnalyseRecording(MonoAudio{samples, Rate}, 120);
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_EQ(PitchesOf(*analysis), (std::vector<int>{63, 56}));
}

TEST(SegmentNotes, ANoteTheTrackerKeptSlippingAnOctaveOnIsUnsureOfIt) {
  // Frames of a steady C5 where the tracker heard C4 for 30 ms in every 80,
  // then a steady G4: the first is still C5, but its octave may be wrong.
  const double hop = 0.005;
  std::vector<PitchFrame> frames;
  const auto add = [&](double seconds, const std::function<double(double)>& midiAt) {
    for (double t = 0; t < seconds; t += hop) {
      const double time = frames.size() * hop;
      frames.push_back({time, midiAt(t) > 0 ? HertzOf(midiAt(t)) : 0, midiAt(t) > 0 ? 0.95 : 0,
                        midiAt(t) > 0 ? -12.0 : -120.0, midiAt(t) > 0 ? -12.0 : -120.0});
    }
  };
  add(0.1, [](double) { return 0; });
  add(0.8, [](double t) { return std::fmod(t, 0.08) < 0.05 ? 72.0 : 60.0; });
  add(0.1, [](double) { return 0; });
  add(0.5, [](double) { return 67; });
  add(0.1, [](double) { return 0; });
  const std::vector<SungNote> notes = SegmentNotes(frames, hop);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].midiPitch, 72);
  EXPECT_TRUE(notes[0].octaveUnsure);
  EXPECT_EQ(notes[1].midiPitch, 67);
  EXPECT_FALSE(notes[1].octaveUnsure);

  // Without either folding, nothing was folded: the note is as sure as the path makes it.
  SegmenterSettings unfolded;
  unfolded.foldOctaveSlips = false;
  unfolded.foldCommonPeriods = false;
  const std::vector<SungNote> asTracked = SegmentNotes(frames, hop, unfolded);
  ASSERT_EQ(asTracked.size(), 2u);
  EXPECT_EQ(asTracked[0].midiPitch, 72);
  EXPECT_TRUE(std::none_of(asTracked.begin(), asTracked.end(), [](const SungNote& n) { return n.octaveUnsure; }));
}

TEST(AnalyseRecording, SilenceAndNoiseHaveNoNotes) {
  std::mt19937 random(22);
  std::normal_distribution<float> noise(0, 0.2f);
  MonoAudio white{std::vector<float>(Rate * 2), Rate};
  for (float& sample : white.samples) sample = noise(random);
  const MonoAudio silence{std::vector<float>(Rate * 2, 0.0f), Rate};
  for (const MonoAudio& audio : {silence, white, MonoAudio{{}, Rate}}) {
    const auto analysis = AnalyseRecording(audio, std::nullopt);
    ASSERT_FALSE(analysis);
    EXPECT_EQ(analysis.error(), "録音に音符が見つかりませんでした（無音か雑音だけです）");
  }
}

TEST(AnalyseRecording, RefusesWhatItCannotTake) {
  struct Row {
    const char* what;
    MonoAudio audio;
    std::optional<double> tempo;
    std::string error;
  };
  const std::size_t tenMinutes = 600 * 8000;
  const Row rows[] = {
      {"over ten minutes", {std::vector<float>(tenMinutes + 1), 8000}, 120, "録音が長すぎます（10 分まで）"},
      {"no rate", {std::vector<float>(100), 0}, 120, "録音のサンプリング周波数がありません"},
      {"a tempo of 0", Recording().steady(0.3, 60).audio(), 0.0, "テンポは正の数で指定してください"},
      {"a tempo that is no number", Recording().steady(0.3, 60).audio(), std::nan(""),
       "テンポは正の数で指定してください"},
  };
  for (const Row& row : rows) {
    const auto analysis = AnalyseRecording(row.audio, row.tempo);
    ASSERT_FALSE(analysis) << row.what;
    EXPECT_EQ(analysis.error(), row.error) << row.what;
  }
  // Exactly ten minutes is taken.
  EXPECT_EQ(AnalyseRecording({std::vector<float>(tenMinutes), 8000}, 120).error(),
            "録音に音符が見つかりませんでした（無音か雑音だけです）");
}

TEST(AnalyseRecording, StopsWhenAsked) {
  int calls = 0;
  const auto analysis = AnalyseRecording(Recording().steady(5, 60).audio(), 120, [&](double) { return ++calls < 2; });
  ASSERT_FALSE(analysis);
  EXPECT_EQ(analysis.error(), AnalysisCancelled);
  EXPECT_EQ(calls, 2);
}

// ド レ ミ ミ ソ 休 ラ ソ in the middle register: quarters, 8ths, a 16th,
// a dotted 8th, a half and a rest, rendered as the program plays code.
const std::vector<CodeNote> Tune = {
    {0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 2}, {2, 0, 0, 3}, {4, 0, 0, 1}, {7, 0, 0, 2}, {5, 0, 0, 0}, {4, 0, 0, 6},
};

TEST(AnalyseRecording, ARenderedMelodyComesBackAsItsCode) {
  for (const Waveform waveform : {Waveform::Triangle, Waveform::Square}) {
    for (const int tempo : {80, 132}) {
      SCOPED_TRACE(testing::Message() << "tempo " << tempo << " waveform " << static_cast<int>(waveform));
      const std::vector<std::int16_t> rendered = RenderAll(Tune, {tempo, waveform, Rate});
      MonoAudio audio{std::vector<float>(Rate / 4, 0.0f), Rate};
      for (std::int16_t sample : rendered) audio.samples.push_back(sample / 32768.0f);
      audio.samples.insert(audio.samples.end(), Rate / 4, 0.0f);

      for (const std::optional<double> given : {std::optional<double>(tempo), std::optional<double>()}) {
        const auto analysis = AnalyseRecording(audio, given);
        ASSERT_TRUE(analysis) << analysis.error();
        EXPECT_EQ(analysis->tempoEstimated, !given);
        EXPECT_NEAR(analysis->tempoBpm, tempo, tempo * 0.01);
        const auto fitted = FitMelody(analysis->voice);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->notes, Tune);
        EXPECT_EQ(analysis->voice.warnings.size(), given ? 0u : 1u);
      }
    }
  }
}

// Played a little fast, a longer tune's tempo is no whole number (132.4);
// the estimate is told and played as one.
TEST(AnalyseRecording, AnEstimatedTempoIsToldAsAWholeNumber) {
  std::vector<CodeNote> song;
  for (int i = 0; i < 6; ++i) song.insert(song.end(), Tune.begin(), Tune.end());
  const std::vector<std::int16_t> rendered = RenderAll(song, {132, Waveform::Triangle, Rate});
  MonoAudio audio{std::vector<float>(Rate / 4, 0.0f), Rate * 1003 / 1000};
  for (std::int16_t sample : rendered) audio.samples.push_back(sample / 32768.0f);
  audio.samples.insert(audio.samples.end(), Rate / 4, 0.0f);
  const auto analysis = AnalyseRecording(audio, std::nullopt);
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_NEAR(analysis->tempoBpm, 132.4, 0.01);
  EXPECT_EQ(analysis->voice.tempoBpm, 132);
  const auto fitted = FitMelody(analysis->voice);
  ASSERT_TRUE(fitted);
  const std::vector<std::u16string> lines = ReportLines(fitted->report);
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"テンポ: 132（電話機のテンポは手で設定してください）"), lines.end());
}

TEST(EstimateTempo, FindsTheTempoOfOnsetsOnItsGrid) {
  // In 16ths: a rhythm with 16ths, 8ths, a dotted 8th and quarters.
  const std::vector<int> rhythm = {0, 4, 6, 7, 8, 11, 12, 16, 20, 22, 24, 28, 32};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.012, 0.012);
  // A tempo's double fits as well (its 8ths are the 16ths): of the two,
  // the one nearer 100.
  const std::pair<double, double> rows[] = {{50, 100}, {72, 72}, {96, 96}, {120, 120}, {150, 150}, {190, 190}};
  for (const auto& [bpm, expected] : rows) {
    std::vector<double> onsets;
    for (int sixteenth : rhythm) onsets.push_back(0.5 + sixteenth * 15 / bpm + jitter(random));
    EXPECT_NEAR(EstimateTempo(onsets), expected, expected * 0.01) << bpm;
  }
  EXPECT_EQ(EstimateTempo({}), 120);
  EXPECT_EQ(EstimateTempo(std::vector<double>{1.0}), 120);
}

TEST(DifferenceFunction, MatchesTheDirectSum) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<float> samples(1800);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f) + 0.3f * value(random);
  const auto fast = DifferenceFunction(samples, 1100, 700);
  const auto direct = DifferenceFunctionDirect(samples, 1100, 700);
  ASSERT_EQ(fast.size(), 701u);
  ASSERT_EQ(direct.size(), 701u);
  for (std::size_t lag = 0; lag < fast.size(); ++lag)
    EXPECT_NEAR(fast[lag], direct[lag], 1e-3 * (1 + direct[lag])) << lag;
}

// A 16-bit PCM WAV file of interleaved frames.
std::string WavBytes(const std::vector<float>& interleaved, int rate, int channels) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(interleaved.size() * 2);
  bytes += "RIFF";
  put(36 + data, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  bytes += "data";
  put(data, 4);
  for (float sample : interleaved) put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
  return bytes;
}

#ifdef TONARIK_HAVE_SNDFILE

TEST(DecodeAudio, MixesEveryChannelToOneAtTheFilesRate) {
  // Three channels at 22,050 Hz: 0.5, 0.25 and 0 mix to 0.25.
  std::vector<float> frames;
  for (int i = 0; i < 100; ++i) frames.insert(frames.end(), {0.5f, 0.25f, 0.0f});
  const auto audio = DecodeAudio(WavBytes(frames, 22050, 3));
  ASSERT_TRUE(audio) << audio.error();
  EXPECT_EQ(audio->sampleRate, 22050);
  ASSERT_EQ(audio->samples.size(), 100u);
  for (float sample : audio->samples) EXPECT_NEAR(sample, 0.25f, 1e-4f);
}

TEST(DecodeAudio, ARecordingAboveTheAnalysisRateIsBroughtDownAsItIsRead) {
  // 0.1 s of an A4 in every channel, with a 30 kHz tone in the first that a
  // rate of 48 kHz cannot hold: it must not fold back into what is heard.
  struct Row {
    int rate;
    int channels;
    int analysed;
  };
  for (const Row row : {Row{96000, 2, 48000}, Row{88200, 1, 44100}, Row{384000, 8, 48000}, Row{50000, 1, 25000}}) {
    SCOPED_TRACE(row.rate);
    const std::size_t frames = static_cast<std::size_t>(row.rate) / 10;
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < frames; ++i)
      for (int channel = 0; channel < row.channels; ++channel) {
        const double t = static_cast<double>(i) / row.rate;
        const double high = channel == 0 && row.rate > 60000 ? 0.3 * std::sin(2 * std::numbers::pi * 30000 * t) : 0;
        interleaved.push_back(static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * t) + high));
      }
    const auto audio = DecodeAudio(WavBytes(interleaved, row.rate, row.channels));
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->sampleRate, row.analysed);
    ASSERT_NEAR(static_cast<double>(audio->samples.size()), row.analysed / 10.0, 1.0);
    double error = 0;
    // Past the fades of the filter at the very start and end.
    for (std::size_t i = 100; i + 100 < audio->samples.size(); ++i) {
      const double t = static_cast<double>(i) / row.analysed;
      error = std::max(error, std::abs(audio->samples[i] - 0.5 * std::sin(2 * std::numbers::pi * 440 * t)));
    }
    EXPECT_LT(error, 0.01);
    EXPECT_FALSE(audio->cutShort);
  }
}

TEST(DecodeAudio, RefusesWhatIsNoRecordingToTake) {
  const auto garbage = DecodeAudio("this is no audio file at all");
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().rfind("音声ファイルとして読めません: ", 0), 0u) << garbage.error();

  const auto tooLong = DecodeAudio(WavBytes(std::vector<float>(600 * 8000 + 1), 8000, 1));
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error(), "録音が長すぎます（10 分まで）");
}

TEST(ReadRecordedMelody, AFileBecomesItsNotes) {
  const MonoAudio audio = Recording().silence(0.1).steady(0.4, 67).steady(0.4, 72).silence(0.1).audio();
  const auto analysis = ReadRecordedMelody(WavBytes(audio.samples, Rate, 1), 120);
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_EQ(PitchesOf(*analysis), (std::vector<int>{67, 72}));
}

#else

TEST(DecodeAudio, BuildWithoutAudioFilesSaysSo) {
  const auto audio = DecodeAudio(WavBytes({0.0f}, 8000, 1));
  ASSERT_FALSE(audio);
  EXPECT_NE(audio.error().find("audio input not available"), std::string::npos);
}

#endif

}  // namespace
}  // namespace tonarik
