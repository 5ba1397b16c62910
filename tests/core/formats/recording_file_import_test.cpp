// A recording imported from its file, decoded as it is read: a file larger
// than the old whole read, and a stop during its decoding.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "audio_file.h"
#include "cancel_token.h"
#include "melody_import.h"
#include "utf8.h"

namespace tonarik {
namespace {

#ifdef TONARIK_HAVE_SNDFILE

constexpr int FileRate = 384000;
constexpr int Channels = 8;
constexpr int BytesPerSample = 2;

// A 16-bit WAV file of `seconds` at 384 kHz in 8 channels: a sung G4 and C5
// at its start, then silence that the file system keeps as a hole, so that
// hundreds of megabytes cost neither time nor disk to make. Removed with
// the fixture.
struct LargeRecording {
  std::filesystem::path path;

  explicit LargeRecording(double seconds)
      : path(std::filesystem::temp_directory_path() /
             ("tonarik-large-recording-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav")) {
    const auto frames = static_cast<std::uint64_t>(seconds * FileRate);
    const std::uint64_t dataBytes = frames * Channels * BytesPerSample;
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](std::uint64_t value, int size) {
      for (int i = 0; i < size; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    put(36 + dataBytes, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(Channels, 2);
    put(FileRate, 4);
    put(FileRate * Channels * BytesPerSample, 4);
    put(Channels * BytesPerSample, 2);
    put(16, 2);
    out << "data";
    put(dataBytes, 4);
    for (const double hz : {392.0, 523.25}) {
      for (int i = 0; i < FileRate / 2; ++i) {
        const double sample = 0.5 * std::sin(2 * std::numbers::pi * hz * i / FileRate);
        for (int channel = 0; channel < Channels; ++channel)
          put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
      }
    }
    out.close();
    std::filesystem::resize_file(path, 44 + dataBytes);
  }
  ~LargeRecording() { std::filesystem::remove(path); }
};

// ド…シ as 0-6, the rests left out.
std::vector<int> StepsOf(const ImportedMelody& melody) {
  constexpr int Rest = 7;
  std::vector<int> steps;
  for (const CodeNote& note : melody.notes)
    if (note.pitchIndex != Rest) steps.push_back(note.pitchIndex);
  return steps;
}

TEST(ImportRecordingFile, AFileLargerThanTheWholeReadIsAnalysed) {
  // 100 s: 585 MiB, past the 512 MiB a recording read whole may take.
  const LargeRecording recording(100);
  ASSERT_GT(std::filesystem::file_size(recording.path), MaxRecordingFileBytes);
  const auto melody = ImportRecordingFile(recording.path, ImportChoices{TakeProposed, {120, {}}, {}});
  ASSERT_TRUE(melody) << ToUtf8(melody.error().message);
  EXPECT_EQ(StepsOf(*melody), (std::vector<int>{4, 0}));  // ソ ド
}

TEST(ImportRecordingFile, AStopDuringTheDecodingEndsIt) {
  const LargeRecording recording(100);
  CancelToken token;
  std::thread stopper([&token] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    token.requestStop();
  });
  const auto audio = DecodeAudioFile(recording.path, token);
  stopper.join();
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error(), AnalysisCancelled);

  // Through the import, a stop is a cancel with nothing to tell.
  const auto melody = ImportRecordingFile(recording.path, ImportChoices{TakeProposed, {120, {}}, token});
  ASSERT_FALSE(melody);
  EXPECT_TRUE(melody.error().cancelled);
  EXPECT_TRUE(melody.error().message.empty());
}

TEST(ImportRecordingFile, AFileThatCannotBeReadSaysWhy) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const auto missing = ImportRecordingFile(folder / "tonarik-no-such-recording.wav", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, u"ファイルまたはフォルダーがありません");
  const auto aFolder = ImportRecordingFile(folder, {});
  ASSERT_FALSE(aFolder);
  EXPECT_EQ(aFolder.error().message, u"フォルダーです");
}

#endif

}  // namespace
}  // namespace tonarik
