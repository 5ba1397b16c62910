// A recording imported from its file, decoded as it is read: a file larger
// than any recording read whole may be, and a stop during its decoding.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio_file.h"
#include "cancel_token.h"
#include "large_recording.h"
#include "melody_import.h"
#include "utf8.h"

namespace tonarik {
namespace {

#ifdef TONARIK_HAVE_SNDFILE

// A large recording beside the test's others, named by the test.
struct LargeRecording : testing::LargeRecording {
  explicit LargeRecording(double seconds)
      : testing::LargeRecording(
            testing::TemporaryRecordingPath(std::string("large-recording-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"),
            seconds) {}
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
