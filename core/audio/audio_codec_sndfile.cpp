// The libsndfile side of the audio files, in a module of its own that the
// core loads at the first audio file (audio_codec_loader.cpp): libsndfile
// and its six codec libraries cost every start of a program about a
// millisecond and a half, and most runs of the tool write no sound.
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "audio_codec.h"
#include "system_error_text.h"

namespace tonarik {
namespace {

constexpr std::string_view CannotMake = "音声ファイルを作れませんでした: ";

// libsndfile's Opus encoder takes only the rates Opus itself runs at.
constexpr int OpusSampleRate = 48000;
constexpr std::size_t BlockSamples = 8192;

int SndfileFormatOf(AudioFileFormat format) {
  switch (format) {
    case AudioFileFormat::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::OggVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// The new file as libsndfile sees it: its virtual I/O on the descriptor the
// atomic writer gives (sf_open_fd would do the same writes, but would say
// why one failed only in its own English words). The first system error is
// kept for the message.
struct DescriptorFile {
  int fd;
  int error = 0;
};

DescriptorFile& FileOf(void* user) { return *static_cast<DescriptorFile*>(user); }

sf_count_t DescriptorLength(void* user) {
  struct stat status {};
  return ::fstat(FileOf(user).fd, &status) == 0 ? static_cast<sf_count_t>(status.st_size) : -1;
}

sf_count_t DescriptorSeek(sf_count_t offset, int whence, void* user) {
  return static_cast<sf_count_t>(::lseek(FileOf(user).fd, static_cast<off_t>(offset), whence));
}

sf_count_t DescriptorRead(void* out, sf_count_t count, void* user) {
  DescriptorFile& file = FileOf(user);
  for (;;) {
    const auto got = ::read(file.fd, out, static_cast<std::size_t>(count));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && !file.error) file.error = errno;
    return got < 0 ? 0 : static_cast<sf_count_t>(got);
  }
}

sf_count_t DescriptorWrite(const void* in, sf_count_t count, void* user) {
  DescriptorFile& file = FileOf(user);
  if (file.error) return 0;
  file.error = WriteAll(file.fd, std::string_view(static_cast<const char*>(in), static_cast<std::size_t>(count)));
  return file.error ? 0 : count;
}

sf_count_t DescriptorTell(void* user) { return static_cast<sf_count_t>(::lseek(FileOf(user).fd, 0, SEEK_CUR)); }

// Bytes that libsndfile reads in place, without a copy of a large recording.
struct BytesView {
  std::string_view bytes;
  sf_count_t position = 0;
};

BytesView& ViewOf(void* user) { return *static_cast<BytesView*>(user); }

sf_count_t ViewLength(void* user) { return static_cast<sf_count_t>(ViewOf(user).bytes.size()); }

sf_count_t ViewSeek(sf_count_t offset, int whence, void* user) {
  BytesView& view = ViewOf(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = view.position;
  if (whence == SEEK_END) base = static_cast<sf_count_t>(view.bytes.size());
  if (base + offset < 0) return -1;
  view.position = base + offset;
  return view.position;
}

sf_count_t ViewRead(void* out, sf_count_t count, void* user) {
  BytesView& view = ViewOf(user);
  const auto size = static_cast<sf_count_t>(view.bytes.size());
  const sf_count_t available = std::clamp<sf_count_t>(size - view.position, 0, count);
  if (available > 0) std::memcpy(out, view.bytes.data() + view.position, static_cast<std::size_t>(available));
  view.position += available;
  return available;
}

sf_count_t ViewWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t ViewTell(void* user) { return ViewOf(user).position; }

std::string SndfileReason(SNDFILE* file) {
  const char* reason = sf_strerror(file);
  return reason ? reason : "";
}

Expected<Done, std::string> Encode(int fd, const std::vector<CodeNote>& melody, const ToneSettings& tone,
                                   AudioFileFormat format, const ExportProgress& progress) {
  const auto fail = [](std::string reason) { return Unexpected(std::string(CannotMake) + reason); };
  SF_INFO info{};
  info.samplerate = tone.sampleRate;
  info.channels = 1;
  info.format = SndfileFormatOf(format);
  SF_VIRTUAL_IO io{DescriptorLength, DescriptorSeek, DescriptorRead, DescriptorWrite, DescriptorTell};
  DescriptorFile file{fd};
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (!sound) return fail(file.error ? SystemErrorText(file.error) : SndfileReason(nullptr));

  ToneStream stream(melody, tone);
  std::vector<std::int16_t> block(BlockSamples);
  std::string reason;
  while (const std::size_t count = stream.fill(block)) {
    // The MP3 encoder counts a block as written whatever its write gave, so
    // the descriptor's own first failure stops the export as well.
    if (sf_write_short(sound, block.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count) ||
        file.error) {
      reason = file.error ? SystemErrorText(file.error) : SndfileReason(sound);
      break;
    }
    if (progress && !progress(stream.position(), stream.totalSamples())) {
      sf_close(sound);
      return Unexpected(std::string(ExportCancelled));
    }
  }
  // Closing writes the last encoded pages and the final header.
  const int closed = sf_close(sound);
  if (reason.empty() && file.error) reason = SystemErrorText(file.error);
  if (reason.empty() && closed != 0) reason = sf_error_number(closed);
  if (!reason.empty()) return fail(reason);
  return Done{};
}

Expected<MonoAudio, std::string> Decode(std::string_view bytes) {
  const auto fail = [](const std::string& reason) { return Unexpected("音声ファイルとして読めません: " + reason); };
  BytesView view{bytes, 0};
  SF_VIRTUAL_IO io{ViewLength, ViewSeek, ViewRead, ViewWrite, ViewTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &view);
  if (!file) return fail(SndfileReason(nullptr));
  struct Closer {
    SNDFILE* file;
    ~Closer() { sf_close(file); }
  } closer{file};
  if (info.channels <= 0 || info.samplerate <= 0) return fail("チャンネル数かサンプリング周波数がありません");
  const double longest = LongestRecordingSeconds * info.samplerate;
  const auto tooLong = [] { return Unexpected(std::string(RecordingTooLong)); };
  if (static_cast<double>(info.frames) > longest) return tooLong();

  MonoAudio audio;
  audio.sampleRate = info.samplerate;
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<float> block(BlockSamples * channels);
  // The frame count in a header may be an estimate (MP3) or a lie: the
  // length is checked on what is read as well.
  while (true) {
    const sf_count_t read = sf_readf_float(file, block.data(), static_cast<sf_count_t>(BlockSamples));
    if (read <= 0) break;
    for (sf_count_t frame = 0; frame < read; ++frame) {
      float sum = 0;
      for (std::size_t channel = 0; channel < channels; ++channel)
        sum += block[static_cast<std::size_t>(frame) * channels + channel];
      audio.samples.push_back(sum / static_cast<float>(channels));
    }
    if (static_cast<double>(audio.samples.size()) > longest) return tooLong();
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) return fail(SndfileReason(file));
  return audio;
}

// No exception leaves the module: the tool links a C++ runtime of its own,
// which could not catch one thrown by the module's (cli/CMakeLists.txt).
// Running out of memory is the one to expect.
constexpr char OutOfMemory[] = "メモリーが足りません";

Expected<Done, std::string> EncodeCaught(int fd, const std::vector<CodeNote>& melody, const ToneSettings& tone,
                                         AudioFileFormat format, const ExportProgress& progress) noexcept {
  try {
    return Encode(fd, melody, tone, format, progress);
  } catch (const std::exception&) {
    return Unexpected(std::string(OutOfMemory));
  }
}

Expected<MonoAudio, std::string> DecodeCaught(std::string_view bytes) noexcept {
  try {
    return Decode(bytes);
  } catch (const std::exception&) {
    return Unexpected(std::string(OutOfMemory));
  }
}

const AudioCodec Codec{OpusSampleRate, EncodeCaught, DecodeCaught};

}  // namespace
}  // namespace tonarik

extern "C" TONARIK_AUDIO_CODEC_EXPORT const tonarik::AudioCodec* tonarikAudioCodec() { return &tonarik::Codec; }
