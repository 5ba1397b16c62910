// Loading the audio module at the first audio file.
#include <string>

#include "audio_codec.h"
#include "program_folder.h"

#if defined(TONARIK_HAVE_SNDFILE) && !defined(_WIN32)
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace tonarik {
namespace {

constexpr const char* NotInThisBuild =
    "この版は音声ファイルに対応していません（audio files not available in this build）";

#if defined(TONARIK_HAVE_SNDFILE) && !defined(_WIN32)
constexpr const char* ModuleName = "tonarik_audio_file.so";
constexpr const char* EntryName = "tonarikAudioCodec";
using CodecEntry = const AudioCodec* (*)();

Expected<const AudioCodec*, std::string> Load() {
  // Next to the program in the build tree; in its library folder once installed.
  const std::filesystem::path folder = ProgramFolder();
  std::string lastError = "no module found";
  for (const std::filesystem::path& place :
       {folder / ModuleName, folder / TONARIK_AUDIO_FILE_MODULE_FOLDER / ModuleName}) {
    // Never unloaded: its codec lives until the program ends.
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      if (const char* reason = ::dlerror()) lastError = reason;
      continue;
    }
    if (auto entry = reinterpret_cast<CodecEntry>(::dlsym(module, EntryName))) return entry();
    lastError = place.string() + ": " + EntryName + " がありません";
  }
  return Unexpected("音声ファイルの部品を読み込めませんでした（" + lastError + "）");
}
#endif

}  // namespace

Expected<const AudioCodec*, std::string> LoadAudioCodec() {
#if defined(TONARIK_HAVE_SNDFILE) && !defined(_WIN32)
  static const Expected<const AudioCodec*, std::string> codec = Load();
  return codec;
#else
  return Unexpected(std::string(NotInThisBuild));
#endif
}

}  // namespace tonarik
