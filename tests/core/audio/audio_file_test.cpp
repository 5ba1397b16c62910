// Tests of the audio formats by extension and of the audio files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "atomic_file_writer.h"
#include "audio_file.h"
#include "code_note.h"
#include "file_size_limit.h"
#include "tone_renderer.h"

#ifdef TONARIK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace tonarik {
namespace {

namespace fs = std::filesystem;

// Two seconds at 120: a quarter, a rest, a sharp in the high register, a
// low half note.
const std::vector<CodeNote> Melody = {{0, 0, 0, 0}, {7, 0, 0, 0}, {3, 1, 2, 2}, {4, 0, 0, 2}, {5, 0, 1, 6}};

class AudioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() /
               ("tonarik-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_folder / "kept.wav", fs::perms::owner_all, ignored);
    fs::remove_all(m_folder, ignored);
  }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  fs::path m_folder;
};

TEST(AudioFormatOfPath, ByExtensionInAnyCase) {
  struct Row {
    const char* path;
    std::optional<AudioFileFormat> format;
  };
  const Row rows[] = {
      {"a.wav", AudioFileFormat::Wav},
      {"b.FLAC", AudioFileFormat::Flac},
      {"c.Ogg", AudioFileFormat::OggVorbis},
      {"d.opus", AudioFileFormat::Opus},
      {"e.mp3", AudioFileFormat::Mp3},
      {"f.txt", std::nullopt},
      {"wav", std::nullopt},
      {"g.wav.bak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(AudioFormatOfPath(row.path), row.format) << row.path;
}

#ifdef TONARIK_HAVE_SNDFILE

TEST_F(AudioFileTest, EachFormatReadsBackAsTheMelody) {
  struct Row {
    const char* name;
    AudioFileFormat format;
    int majorType;
    int rate;
    bool lossy;
  };
  const Row rows[] = {
      {"out.wav", AudioFileFormat::Wav, SF_FORMAT_WAV, 44100, false},
      {"out.flac", AudioFileFormat::Flac, SF_FORMAT_FLAC, 44100, false},
      {"out.ogg", AudioFileFormat::OggVorbis, SF_FORMAT_OGG, 44100, true},
      {"out.opus", AudioFileFormat::Opus, SF_FORMAT_OGG, 48000, true},
      {"out.mp3", AudioFileFormat::Mp3, SF_FORMAT_MPEG, 44100, true},
  };
  const ToneSettings settings;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = m_folder / row.name;
    ASSERT_TRUE(WriteAudioFile(path, Melody, settings, row.format).has_value());

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, row.majorType);
    EXPECT_EQ(info.samplerate, row.rate);
    EXPECT_EQ(info.channels, 1);
    ToneSettings atRate = settings;
    atRate.sampleRate = row.rate;
    const auto expected = RenderAll(Melody, atRate);
    const auto frames = static_cast<std::int64_t>(expected.size());
    if (row.lossy) {
      // Encoders pad to whole frames and may report an estimate.
      EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(frames), row.rate * 0.1);
    } else {
      EXPECT_EQ(info.frames, frames);
      std::vector<std::int16_t> samples(expected.size());
      EXPECT_EQ(sf_read_short(file, samples.data(), frames), frames);
      EXPECT_TRUE(samples == expected);
    }
    sf_close(file);
  }
}

TEST_F(AudioFileTest, AWavFileIsACanonicalHeaderAndTwoBytesASample) {
  const fs::path path = m_folder / "out.wav";
  ASSERT_TRUE(WriteAudioFile(path, Melody, ToneSettings{}, AudioFileFormat::Wav).has_value());
  const std::string bytes = contents(path);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.size(), 44 + 2 * RenderAll(Melody, ToneSettings{}).size());
}

// More than 4 GiB of samples (6,100 whole notes at 30 are 13.6 hours) would
// wrap a WAV header's sizes; the other formats take it.
TEST_F(AudioFileTest, AWavFileOverItsSizeLimitIsRefusedBeforeAnythingIsWritten) {
  const std::vector<CodeNote> longMelody(6'100, CodeNote{0, 0, 0, 4});
  ToneSettings slow;
  slow.tempoBpm = MinTempoBpm;
  const auto allowed = AudioFileAllowed(longMelody, slow, AudioFileFormat::Wav);
  ASSERT_FALSE(allowed.has_value());
  const std::string& refusal = allowed.error();
  for (const char* named : {"4 GiB", "FLAC", "Ogg", "MP3"})
    EXPECT_NE(refusal.find(named), std::string::npos) << refusal;
  const fs::path path = m_folder / "long.wav";
  EXPECT_EQ(WriteAudioFile(path, longMelody, slow, AudioFileFormat::Wav), allowed);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(AudioFileAllowed(longMelody, slow, AudioFileFormat::Flac).has_value());
  EXPECT_TRUE(
      AudioFileAllowed(std::vector<CodeNote>(6'000, CodeNote{0, 0, 0, 4}), slow, AudioFileFormat::Wav).has_value());
}

TEST_F(AudioFileTest, ProgressIsToldEachBlockAndACancelKeepsTheOldFile) {
  const fs::path path = m_folder / "kept.flac";
  write(path, "the old file's bytes");
  std::vector<std::int64_t> seen;
  std::int64_t total = 0;
  ASSERT_TRUE(WriteAudioFile(m_folder / "new.flac", Melody, ToneSettings{}, AudioFileFormat::Flac,
                             [&](std::int64_t written, std::int64_t all) {
                               seen.push_back(written);
                               total = all;
                               return true;
                             })
                  .has_value());
  ASSERT_GT(seen.size(), 1u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), total);

  int calls = 0;
  const auto cancelled = WriteAudioFile(path, Melody, ToneSettings{}, AudioFileFormat::Flac,
                                        [&](std::int64_t, std::int64_t) { return ++calls < 3; });
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error(), std::string(ExportCancelled));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(contents(path), "the old file's bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2) << "a temporary file left";
}

TEST_F(AudioFileTest, AFailedWriteKeepsTheOldFile) {
  const std::string old = "the old file's bytes";
  const fs::path kept = m_folder / "kept.wav";

  // A folder that does not exist.
  EXPECT_FALSE(
      WriteAudioFile(m_folder / "missing" / "out.wav", Melody, ToneSettings{}, AudioFileFormat::Wav).has_value());
  EXPECT_FALSE(fs::exists(m_folder / "missing"));

  // A file marked read-only.
  write(kept, old);
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(WriteAudioFile(kept, Melody, ToneSettings{}, AudioFileFormat::Wav).has_value());
  EXPECT_EQ(contents(kept), old);

  // An encoding that fails before anything is written, said in Japanese.
  fs::permissions(kept, fs::perms::owner_all);
  const auto unknown = WriteAudioFile(kept, Melody, ToneSettings{}, static_cast<AudioFileFormat>(99));
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().rfind("音声ファイルを作れませんでした: この形式の音声ファイルを書き出せません（", 0), 0u)
      << unknown.error();
  EXPECT_EQ(contents(kept), old);

  // A melody without a single entry.
  EXPECT_FALSE(WriteAudioFile(kept, {}, ToneSettings{}, AudioFileFormat::Flac).has_value());
  EXPECT_EQ(contents(kept), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

#ifndef _WIN32
TEST_F(AudioFileTest, EachFormatStopsAtTheFirstFailedWrite) {
  // Twenty minutes of sound against a disk full after 64 KiB: the export
  // fails, says why, keeps the old file and encodes no further than the
  // block that could not be written.
  FailWritesPastTheFileSizeLimit();
  const std::vector<CodeNote> longMelody(2400, CodeNote{5, 0, 0, 0});
  const fs::path path = m_folder / "kept.wav";
  for (const AudioFileFormat format : {AudioFileFormat::Wav, AudioFileFormat::Flac, AudioFileFormat::OggVorbis,
                                       AudioFileFormat::Opus, AudioFileFormat::Mp3}) {
    SCOPED_TRACE(static_cast<int>(format));
    write(path, "the old file's bytes");
    std::int64_t reached = 0;
    std::int64_t total = 0;
    Expected<Done, std::string> written = Done{};
    {
      const testing::FileSizeLimit fullDisk(64 * 1024);
      written = WriteAudioFile(path, longMelody, ToneSettings{}, format, [&](std::int64_t done, std::int64_t all) {
        reached = done;
        total = all;
        return true;
      });
    }
    ASSERT_FALSE(written.has_value());
    EXPECT_NE(written.error().find("ファイルが大きすぎます"), std::string::npos) << written.error();
    EXPECT_LT(reached, total / 20) << "encoded on past the failed write";
    EXPECT_EQ(contents(path), "the old file's bytes");
  }
}
#endif

#else

TEST_F(AudioFileTest, BuildWithoutAudioFilesSaysSoAndWritesNothing) {
  const fs::path path = m_folder / "out.wav";
  const auto failure = WriteAudioFile(path, Melody, ToneSettings{}, AudioFileFormat::Wav);
  ASSERT_FALSE(failure.has_value());
  EXPECT_NE(failure.error().find("audio output not available"), std::string::npos);
  EXPECT_FALSE(fs::exists(path));
}

#endif

}  // namespace
}  // namespace tonarik
