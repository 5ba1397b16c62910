// What each score format is called and whether it can be written, and writing a code in it.
#include "score_formats.h"

#include "abc_writer.h"
#include "imelody_writer.h"
#include "midi_writer.h"
#include "mml_writer.h"
#include "musicxml_writer.h"
#include "rtttl_writer.h"
#include "text_format.h"

namespace tonarik {

std::string_view ScoreFormatToolName(ScoreFormat format) {
  switch (format) {
    case ScoreFormat::Midi:
      return "mid";
    case ScoreFormat::MusicXml:
      return "musicxml";
    case ScoreFormat::CompressedMusicXml:
      return "mxl";
    case ScoreFormat::Rtttl:
      return "rtttl";
    case ScoreFormat::Imelody:
      return "imy";
    case ScoreFormat::Mml:
      return "mml";
    case ScoreFormat::Abc:
      return "abc";
  }
  return "mid";
}

std::optional<ScoreFormat> ScoreFormatNamed(std::string_view name) {
  for (const FileFormat<ScoreFormat>& row : ScoreFormats) {
    const std::string_view toolName = ScoreFormatToolName(row.format);
    if (name.size() == toolName.size() && EndsWithIgnoringCase(name, toolName)) return row.format;
    for (std::string_view extension : row.extensions)
      if (name.size() + 1 == extension.size() && EndsWithIgnoringCase(name, extension.substr(1))) return row.format;
  }
  return std::nullopt;
}

bool IsBinaryScoreFormat(ScoreFormat format) {
  return format == ScoreFormat::Midi || format == ScoreFormat::CompressedMusicXml;
}

bool CanWriteScoreFormat(ScoreFormat format) {
  return format != ScoreFormat::CompressedMusicXml || CanWriteCompressedMusicXml();
}

Expected<ScoreFile, std::string> WriteScore(ScoreFormat format, std::span<const CodeNote> notes,
                                            const ScoreSettings& settings) {
  switch (format) {
    case ScoreFormat::Midi:
      return WriteMidi(notes, settings);
    case ScoreFormat::MusicXml:
      return WriteMusicXml(notes, settings);
    case ScoreFormat::CompressedMusicXml:
      return WriteCompressedMusicXml(notes, settings);
    case ScoreFormat::Rtttl:
      return WriteRtttl(notes, settings);
    case ScoreFormat::Imelody:
      return WriteImelody(notes, settings);
    case ScoreFormat::Mml:
      return WriteMml(notes, settings);
    case ScoreFormat::Abc:
      return WriteAbc(notes, settings);
  }
  return WriteMidi(notes, settings);
}

}  // namespace tonarik
