// tonarik-convert's audio output: the audio file written with -o.
#include "audio_file_output.h"

#include "audio_file.h"

namespace tonarik::cli {

std::optional<std::string> WriteAudioOutput(const std::filesystem::path& path, const ConvertOptions& options,
                                            std::span<const CodeNote> notes) {
  // --to names the format whatever the name ends in; else the extension does.
  const std::optional<AudioFileFormat> format =
      options.to ? FormatOfExtension(AudioFormats, "." + *options.to) : AudioFormatOfPath(path);
  if (!format) return "音声ファイルの形式が拡張子からわかりません";
  if (auto written = WriteAudioFile(path, notes, options.tone, *format); !written) return written.error();
  return std::nullopt;
}

}  // namespace tonarik::cli
