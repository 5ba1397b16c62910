#pragma once
// What the audio module gives the core: the encoder and decoder of audio
// files through libsndfile. The module is loaded at the first audio file a
// program writes or reads, so that a program that writes none (most runs of
// the tool, the window until 音声ファイルに書き出す) never loads libsndfile
// and its codec libraries.

#include <string>
#include <string_view>
#include <vector>

#include "audio_file.h"
#include "cancel_token.h"

#if defined(_WIN32)
#define TONARIK_AUDIO_CODEC_EXPORT __declspec(dllexport)
#else
#define TONARIK_AUDIO_CODEC_EXPORT __attribute__((visibility("default")))
#endif

namespace tonarik {

struct AudioCodec {
  int opusSampleRate;  // the only rates libsndfile's Opus encoder takes are Opus's own
  // Renders and encodes the melody into `fd`, an empty file open for reading
  // and writing, from its start. Neither throws: a program and the module
  // may run on C++ runtimes of their own (cli/CMakeLists.txt).
  Expected<Done, std::string> (*encode)(int fd, const std::vector<CodeNote>& melody, const ToneSettings& tone,
                                        AudioFileFormat format, const ExportProgress& progress) noexcept;
  // A recording decoded block by block as DecodeAudio says, from its bytes
  // or from `fd`, a file open for reading, read through from its start. A
  // stop asked of `cancel` (looked at every block) fails with
  // AnalysisCancelled.
  Expected<MonoAudio, std::string> (*decode)(std::string_view bytes, const CancelCheck& cancel) noexcept;
  Expected<MonoAudio, std::string> (*decodeFile)(int fd, const CancelCheck& cancel) noexcept;
};

// The module's codec, loaded once; or why there is none (a build without
// libsndfile, a module missing from its place), in Japanese.
Expected<const AudioCodec*, std::string> LoadAudioCodec();

}  // namespace tonarik
