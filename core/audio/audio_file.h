#pragma once
// The melody written as an audio file through libsndfile, and through the
// atomic writer, so that a failure never costs the old file. The sound is
// rendered and encoded block by block straight into the new file, so memory
// stays the same whatever the length of the melody. And a recording read
// from one for the analysis of a sung melody.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file_writer.h"
#include "cancel_token.h"
#include "code_note.h"
#include "expected.h"
#include "file_formats.h"
#include "tone_renderer.h"

namespace tonarik {

// By a file name's extension (".wav", ".FLAC" …) in AudioFormats, or nothing.
std::optional<AudioFileFormat> AudioFormatOfPath(const std::filesystem::path& path);

// Told after each block how many samples of `total` are written; false
// stops the export, which then fails with ExportCancelled.
using ExportProgress = std::function<bool(std::int64_t written, std::int64_t total)>;

inline constexpr std::string_view ExportCancelled = "書き出しをキャンセルしました";

// Done when the melody can become a file of `format`, else why not at all
// (no entry, more sound than a WAV file holds), settled before anything is
// written.
Expected<Done, std::string> AudioFileAllowed(std::span<const CodeNote> notes, const ToneSettings& settings,
                                             AudioFileFormat format);

// What renders and encodes the melody into the new file, block by block, for
// the atomic writer (the window's goes through its FileService); or why the
// melody cannot be written at all (AudioFileAllowed, or a build without
// audio files).
Expected<ContentWriter, std::string> AudioFileWriter(std::span<const CodeNote> notes, const ToneSettings& settings,
                                                     AudioFileFormat format, ExportProgress progress = {});

// Encodes and replaces `path` as a whole: done, or the reason.
Expected<Done, std::string> WriteAudioFile(const std::filesystem::path& path, std::span<const CodeNote> notes,
                                           const ToneSettings& settings, AudioFileFormat format,
                                           const ExportProgress& progress = {});

// A recording as the analysis takes it: one channel at the file's rate, or
// at most HighestAnalysisRate (analysis_rate.h).
struct MonoAudio {
  std::vector<float> samples;  // full scale is 1
  int sampleRate = 0;
  bool cutShort = false;  // the file is damaged or of no known length: these are the samples that could be read

  bool operator==(const MonoAudio&) const = default;
};

// The longest recording taken: ten minutes (a melody is far shorter, and
// the analysis of a longer one would keep a user waiting).
inline constexpr double LongestRecordingSeconds = 600;
inline constexpr std::string_view RecordingTooLong = "録音が長すぎます（10 分まで）";
// The largest audio file read whole (the tool's standard input): ten
// minutes even of 96 kHz 24-bit stereo. One decoded from its file is bounded
// by its ten minutes alone.
inline constexpr std::uintmax_t MaxRecordingFileBytes = std::uintmax_t{512} * 1024 * 1024;
inline constexpr std::string_view AnalysisCancelled = "録音の解析をキャンセルしました";

// Any file libsndfile reads (WAV, FLAC, Ogg Vorbis and Opus, MP3 …), of any
// channel count (mixed to one) and rate (brought down to the analysis's);
// the reason in Japanese (UTF-8) when it is none, longer than ten minutes,
// or the build has no libsndfile. A file that breaks off after some sound
// (a truncated download) gives that sound, marked cutShort. A stop asked of
// `cancel` fails with AnalysisCancelled within a block of decoding.
Expected<MonoAudio, std::string> DecodeAudio(std::string_view bytes, const CancelCheck& cancel = {});

// The same, read from the file at `path` block by block as it is decoded,
// so that memory follows the analysis rate and not the file's size; a file
// that cannot be opened says why in the system's words.
Expected<MonoAudio, std::string> DecodeAudioFile(const std::filesystem::path& path, const CancelCheck& cancel = {});

}  // namespace tonarik
