#pragma once
// A recording of hundreds of megabytes made in a moment: a 16-bit WAV file at
// 384 kHz in 8 channels with a sung G4 and C5 at its start, then silence
// that the file system keeps as a hole, costing neither time nor disk.
// Removed with the object.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace tonarik::testing {

// `name` in the temporary folder behind a prefix of this moment, so that
// test programs running at once (two builds' runs) never share the file;
// the name's end, and so what it tells of the format, stays as given.
inline std::filesystem::path TemporaryRecordingPath(const std::string& name) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::filesystem::temp_directory_path() / ("tonarik-" + std::to_string(now) + "-" + name);
}

struct LargeRecording {
  static constexpr int Rate = 384000;
  static constexpr int Channels = 8;
  static constexpr int BytesPerSample = 2;

  std::filesystem::path path;

  LargeRecording(std::filesystem::path where, double seconds) : path(std::move(where)) {
    const auto frames = static_cast<std::uint64_t>(seconds * Rate);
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
    put(Rate, 4);
    put(Rate * Channels * BytesPerSample, 4);
    put(Channels * BytesPerSample, 2);
    put(16, 2);
    out << "data";
    put(dataBytes, 4);
    for (const double hz : {392.0, 523.25})
      for (int i = 0; i < Rate / 2; ++i) {
        const double sample = 0.5 * std::sin(2 * std::numbers::pi * hz * i / Rate);
        for (int channel = 0; channel < Channels; ++channel)
          put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
      }
    out.close();
    std::filesystem::resize_file(path, 44 + dataBytes);
  }
  ~LargeRecording() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  LargeRecording(const LargeRecording&) = delete;
  LargeRecording& operator=(const LargeRecording&) = delete;
};

}  // namespace tonarik::testing
