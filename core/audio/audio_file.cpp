// Writing the melody as an audio file through the audio module and the atomic writer.
#include "audio_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "atomic_file_writer.h"
#include "audio_codec.h"
#include "system_error_text.h"

namespace tonarik {
namespace {

constexpr std::string_view CannotMake = "音声ファイルを作れませんでした: ";

// 16-bit mono PCM in a WAV file; its RIFF header counts the bytes after its
// first 8 in 32 bits, 36 of them before the samples.
constexpr std::int64_t BytesPerSample = 2;
constexpr std::int64_t MaxWavDataBytes = std::int64_t{0xFFFFFFFF} - 36;

// A recording's file, open for reading; or why not, in Japanese: the
// system's reason, or it is no regular file (a FIFO would never end). Its
// size is no bound: it is read a block at a time, up to ten minutes.
class RecordingFile {
 public:
  explicit RecordingFile(const std::filesystem::path& path) {
#ifdef _WIN32
    m_fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (m_fd < 0) {
      m_failure = SystemErrorText(errno);
      return;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
      m_failure = SystemErrorText(errno);
    } else if ((status.st_mode & S_IFMT) == S_IFDIR) {
      m_failure = "フォルダーです";
    } else if ((status.st_mode & S_IFMT) != S_IFREG) {
      m_failure = "通常のファイルではありません";
    }
  }
  ~RecordingFile() {
#ifdef _WIN32
    if (m_fd >= 0) ::_close(m_fd);
#else
    if (m_fd >= 0) ::close(m_fd);
#endif
  }
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  int fd() const { return m_fd; }
  const std::string& failure() const { return m_failure; }

 private:
  int m_fd = -1;
  std::string m_failure;
};

Expected<const AudioCodec*, std::string> RecordingCodec() {
#ifndef TONARIK_HAVE_SNDFILE
  return Unexpected(std::string("この版は音声ファイルを読めません（audio input not available in this build）"));
#endif
  return LoadAudioCodec();
}

}  // namespace

std::optional<AudioFileFormat> AudioFormatOfPath(const std::filesystem::path& path) {
  return FormatOfExtension(AudioFormats, path.extension().string());
}

Expected<Done, std::string> AudioFileAllowed(std::span<const CodeNote> notes, const ToneSettings& settings,
                                             AudioFileFormat format) {
  const std::int64_t samples = ToneStream(std::vector<CodeNote>(notes.begin(), notes.end()), settings).totalSamples();
  // FLAC and MP3 would leave a file of no bytes at all, which no player opens.
  if (samples == 0) return Unexpected(std::string(CannotMake) + "音符も休符もありません");
  // A WAV file counts its bytes in 32 bits; past that its header would wrap
  // and players would stop early or refuse it.
  if (format == AudioFileFormat::Wav && samples * BytesPerSample > MaxWavDataBytes) {
    const double gib = static_cast<double>(samples * BytesPerSample) / (1024.0 * 1024.0 * 1024.0);
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", gib);
    return Unexpected(std::string(CannotMake) + "WAV ファイルに入る音は 4 GiB までです（この旋律は " + size +
                      " GiB）。FLAC、Ogg、MP3 のどれかで書き出してください");
  }
  return Done{};
}

Expected<ContentWriter, std::string> AudioFileWriter(std::span<const CodeNote> notes, const ToneSettings& settings,
                                                     AudioFileFormat format, ExportProgress progress) {
#ifndef TONARIK_HAVE_SNDFILE
  return Unexpected(
      std::string("この版は音声ファイルの書き出しに対応していません（audio output not available in this build）"));
#endif
  if (auto allowed = AudioFileAllowed(notes, settings, format); !allowed) return Unexpected(allowed.error());
  const Expected<const AudioCodec*, std::string> codec = LoadAudioCodec();
  if (!codec) return Unexpected(codec.error());
  ToneSettings tone = settings;
  if (format == AudioFileFormat::Opus) tone.sampleRate = (*codec)->opusSampleRate;
  return ContentWriter(
      [codec = *codec, melody = std::vector<CodeNote>(notes.begin(), notes.end()), tone, format,
       progress = std::move(progress)](int fd) { return codec->encode(fd, melody, tone, format, progress); });
}

Expected<Done, std::string> WriteAudioFile(const std::filesystem::path& path, std::span<const CodeNote> notes,
                                           const ToneSettings& settings, AudioFileFormat format,
                                           const ExportProgress& progress) {
  Expected<ContentWriter, std::string> writer = AudioFileWriter(notes, settings, format, progress);
  if (!writer) return Unexpected(std::move(writer.error()));
  return ReplaceWholeFileWith(path, *writer);
}

Expected<MonoAudio, std::string> DecodeAudio(std::string_view bytes, const CancelCheck& cancel) {
  const Expected<const AudioCodec*, std::string> codec = RecordingCodec();
  if (!codec) return Unexpected(codec.error());
  return (*codec)->decode(bytes, cancel);
}

Expected<MonoAudio, std::string> DecodeAudioFile(const std::filesystem::path& path, const CancelCheck& cancel) {
  const Expected<const AudioCodec*, std::string> codec = RecordingCodec();
  if (!codec) return Unexpected(codec.error());
  const RecordingFile file(path);
  if (!file.failure().empty()) return Unexpected(file.failure());
  return (*codec)->decodeFile(file.fd(), cancel);
}

}  // namespace tonarik
