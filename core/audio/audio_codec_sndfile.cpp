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

#ifdef TONARIK_QUIET_MPG123
#include <dlfcn.h>
#include <mpg123.h>
#endif

#include "analysis_rate.h"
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

// A recording's file as libsndfile reads it: through a buffer of its own,
// with the place kept here, since libsndfile asks where it is at nearly
// every read (thousands of lseek calls a minute of FLAC otherwise).
struct BufferedFile {
  int fd;
  sf_count_t size = 0;
  sf_count_t position = 0;
  sf_count_t bufferStart = 0;  // the file's offset of buffer's first byte
  std::vector<char> buffer{};
  int error = 0;  // the first system error, for the message
};
constexpr std::size_t ReadBufferBytes = std::size_t{64} * 1024;

BufferedFile& BufferedOf(void* user) { return *static_cast<BufferedFile*>(user); }

sf_count_t BufferedLength(void* user) { return BufferedOf(user).size; }

sf_count_t BufferedSeek(sf_count_t offset, int whence, void* user) {
  BufferedFile& file = BufferedOf(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = file.size;
  if (base + offset < 0) return -1;
  file.position = base + offset;
  return file.position;
}

sf_count_t BufferedTell(void* user) { return BufferedOf(user).position; }

// The buffer filled from the place read next; false at the end or on an error.
bool Refill(BufferedFile& file) {
  file.buffer.resize(ReadBufferBytes);
  file.bufferStart = file.position;
  for (;;) {
    const auto got = ::lseek(file.fd, static_cast<off_t>(file.position), SEEK_SET) < 0
                         ? -1
                         : ::read(file.fd, file.buffer.data(), ReadBufferBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && !file.error) file.error = errno;
    file.buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got > 0;
  }
}

sf_count_t BufferedRead(void* out, sf_count_t count, void* user) {
  BufferedFile& file = BufferedOf(user);
  char* to = static_cast<char*>(out);
  sf_count_t done = 0;
  while (done < count) {
    const sf_count_t end = file.bufferStart + static_cast<sf_count_t>(file.buffer.size());
    if (file.position < file.bufferStart || file.position >= end) {
      if (!Refill(file)) break;
      continue;
    }
    const sf_count_t piece = std::min(count - done, end - file.position);
    std::memcpy(to + done, file.buffer.data() + (file.position - file.bufferStart), static_cast<std::size_t>(piece));
    done += piece;
    file.position += piece;
  }
  return done;
}

std::string SndfileReason(SNDFILE* file) {
  const char* reason = sf_strerror(file);
  return reason ? reason : "";
}

// libsndfile's reason for a file it cannot write, other than a system
// error (those come from the descriptor), in the user's words with its own
// beside them: at the open, the format was refused; later, the encoding.
std::string ReasonOfWriting(bool opening, const char* english) {
  return std::string(opening ? "この形式の音声ファイルを書き出せません（" : "音声を符号化できませんでした（") +
         (english ? english : "") + "）";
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
  if (!sound) return fail(file.error ? SystemErrorText(file.error) : ReasonOfWriting(true, sf_strerror(nullptr)));

  ToneStream stream(melody, tone);
  std::vector<std::int16_t> block(BlockSamples);
  std::string reason;
  while (const std::size_t count = stream.fill(block)) {
    // The MP3 encoder counts a block as written whatever its write gave, so
    // the descriptor's own first failure stops the export as well.
    if (sf_write_short(sound, block.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count) ||
        file.error) {
      reason = file.error ? SystemErrorText(file.error) : ReasonOfWriting(false, sf_strerror(sound));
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
  if (reason.empty() && closed != 0) reason = ReasonOfWriting(false, sf_error_number(closed));
  if (!reason.empty()) return fail(reason);
  return Done{};
}

// libsndfile's reasons for a file it cannot read, in the user's words; a
// reason not in the table keeps libsndfile's own words beside ours.
struct ReadingReason {
  int error;                 // sf_error's number, or 0 to go by the words
  std::string_view english;  // part of sf_strerror's words, when the number is 0
  std::string_view reason;
};
constexpr std::string_view Damaged = "ファイルが壊れているか、途中で切れています";
constexpr ReadingReason ReadingReasons[] = {
    {SF_ERR_UNRECOGNISED_FORMAT, {}, "音声ファイルの形式が分かりません"},
    {SF_ERR_MALFORMED_FILE, {}, Damaged},
    {SF_ERR_UNSUPPORTED_ENCODING, {}, "この符号化方式の音声ファイルには対応していません"},
    // The FLAC reader on a stream that breaks off; the MP3 reader's words
    // when its stream ends before a whole frame.
    {0, "lost sync", Damaged},
    {0, "not a regular file", Damaged},
};

std::string ReasonOfReading(SNDFILE* file) {
  const int error = sf_error(file);
  const std::string english = SndfileReason(file);
  for (const ReadingReason& row : ReadingReasons)
    if (row.error != 0 ? row.error == error : english.find(row.english) != std::string::npos)
      return std::string(row.reason);
  return std::string(Damaged) + "（" + english + "）";
}

// The samples a known length needs, so that the vector grows once.
std::size_t ExpectedSamples(const SF_INFO& info, int outputRate) {
  const double seconds = std::min(static_cast<double>(info.frames) / info.samplerate, LongestRecordingSeconds);
  return static_cast<std::size_t>(seconds * outputRate) + static_cast<std::size_t>(outputRate);
}

constexpr std::string_view CannotRead = "音声ファイルとして読めません: ";

// The recording that libsndfile reads through `io` (over `source`), mixed
// and brought to the analysis rate block by block as it is decoded.
Expected<MonoAudio, std::string> Decode(SF_VIRTUAL_IO& io, void* source, const CancelCheck& cancel) {
  const auto fail = [](const std::string& reason) { return Unexpected(std::string(CannotRead) + reason); };
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source);
  if (!file) return fail(ReasonOfReading(nullptr));
  struct Closer {
    SNDFILE* file;
    ~Closer() { sf_close(file); }
  } closer{file};
  if (info.channels <= 0 || info.samplerate <= 0) return fail("チャンネル数かサンプリング周波数がありません");
  const auto tooLong = [] { return Unexpected(std::string(RecordingTooLong)); };
  // libsndfile gives SF_COUNT_MAX frames for a stream it cannot measure (an
  // Ogg file cut off before its last page): its length shows in the reading.
  const bool lengthKnown = info.frames >= 0 && info.frames < SF_COUNT_MAX;
  if (lengthKnown && static_cast<double>(info.frames) > LongestRecordingSeconds * info.samplerate) return tooLong();

  AnalysisRateReducer reducer(info.samplerate, info.channels);
  MonoAudio audio;
  audio.sampleRate = reducer.outputRate();
  if (lengthKnown) audio.samples.reserve(ExpectedSamples(info, audio.sampleRate));
  const double longest = LongestRecordingSeconds * audio.sampleRate;
  std::vector<float> block(BlockSamples * static_cast<std::size_t>(info.channels));
  // The frame count in a header may be an estimate (MP3) or a lie: the
  // length is checked on what is read as well.
  // A block is at most a few milliseconds of decoding, so a stop is seen at once.
  while (true) {
    if (cancel.stopRequested()) return Unexpected(std::string(AnalysisCancelled));
    const sf_count_t read = sf_readf_float(file, block.data(), static_cast<sf_count_t>(BlockSamples));
    if (read <= 0) break;
    reducer.push(std::span<const float>(block).first(static_cast<std::size_t>(read) * info.channels), audio.samples);
    if (static_cast<double>(audio.samples.size()) > longest) return tooLong();
  }
  reducer.finish(audio.samples);
  const bool broken = sf_error(file) != SF_ERR_NO_ERROR;
  if (audio.samples.empty() && (broken || !lengthKnown))
    return fail(broken ? ReasonOfReading(file) : std::string(Damaged));
  audio.cutShort = broken || !lengthKnown;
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

Expected<MonoAudio, std::string> DecodeBytes(std::string_view bytes, const CancelCheck& cancel) noexcept {
  try {
    BytesView view{bytes, 0};
    SF_VIRTUAL_IO io{ViewLength, ViewSeek, ViewRead, ViewWrite, ViewTell};
    return Decode(io, &view, cancel);
  } catch (const std::exception&) {
    return Unexpected(std::string(OutOfMemory));
  }
}

// Through the virtual I/O on the descriptor rather than sf_open_fd, so that
// a failed read says why in the system's words.
Expected<MonoAudio, std::string> DecodeDescriptor(int fd, const CancelCheck& cancel) noexcept {
  try {
    DescriptorFile descriptor{fd};
    BufferedFile file{fd, DescriptorLength(&descriptor)};
    SF_VIRTUAL_IO io{BufferedLength, BufferedSeek, BufferedRead, ViewWrite, BufferedTell};
    Expected<MonoAudio, std::string> audio = Decode(io, &file, cancel);
    if (file.error) return Unexpected(std::string(CannotRead) + SystemErrorText(file.error));
    return audio;
  } catch (const std::exception&) {
    return Unexpected(std::string(OutOfMemory));
  }
}

const AudioCodec Codec{OpusSampleRate, EncodeCaught, DecodeBytes, DecodeDescriptor};

}  // namespace
}  // namespace tonarik

extern "C" TONARIK_AUDIO_CODEC_EXPORT const tonarik::AudioCodec* tonarikAudioCodec() { return &tonarik::Codec; }

#ifdef TONARIK_QUIET_MPG123
// libsndfile's MP3 reader makes its libmpg123 handle with the library's
// defaults, which print warnings in English on standard error ("Warning:
// Xing stream size off …") that the user cannot act on; the reasons a file
// fails are ours, in Japanese. The module comes before libmpg123 in the
// group it is loaded with, so libsndfile's call finds this mpg123_new, which
// passes it on to libmpg123's and makes the handle quiet.
extern "C" TONARIK_AUDIO_CODEC_EXPORT mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using New = mpg123_handle* (*)(const char*, int*);
  static const New next = reinterpret_cast<New>(::dlsym(RTLD_NEXT, "mpg123_new"));
  if (!next) {
    if (error) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = next(decoder, error);
  if (handle) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return handle;
}
#endif
