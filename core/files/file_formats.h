#pragma once
// The kinds of file the program reads and writes besides its code files,
// one row each: the name the file dialogs show, the extensions that name the
// kind, and the dialog's filter. The window's dialogs, the tool's options and
// the readers and writers all take them from here, so a new kind of file is
// one row.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text_format.h"

namespace tonarik {

// Melodies brought in and fitted to the phone.
enum class MelodyFormat { Midi, Mml, Rtttl, MusicXml, Abc, Recording };
// The melody written as sound.
enum class AudioFileFormat { Wav, Flac, OggVorbis, Opus, Mp3 };
// The melody written as a score (score_formats.h has their writers).
enum class ScoreFormat { Midi, MusicXml, CompressedMusicXml, Rtttl, Imelody, Mml, Abc };

template <class Format>
struct FileFormat {
  Format format;
  std::string_view name;  // as the dialogs show it: "MIDI", "Ogg Vorbis"
  std::span<const std::string_view>
      extensions;  // lower case, with the dot; the first is the one given to a name without any
  std::span<const std::string_view> alsoListed;  // shown by the dialog's filter, naming no kind: a .txt may be anything
};

namespace file_extensions {
inline constexpr std::string_view Midi[] = {".mid", ".midi"};
inline constexpr std::string_view Mml[] = {".mml"};
inline constexpr std::string_view Rtttl[] = {".rtttl"};
inline constexpr std::string_view Text[] = {".txt"};
inline constexpr std::string_view MusicXml[] = {".musicxml", ".mxl", ".xml"};
inline constexpr std::string_view Abc[] = {".abc"};
inline constexpr std::string_view Wav[] = {".wav"};
inline constexpr std::string_view Flac[] = {".flac"};
inline constexpr std::string_view Ogg[] = {".ogg"};
inline constexpr std::string_view Opus[] = {".opus"};
inline constexpr std::string_view Mp3[] = {".mp3"};
inline constexpr std::string_view Pdf[] = {".pdf"};  // the printed sheet
// Written apart, the compressed form being a kind of its own.
inline constexpr std::string_view UncompressedMusicXml[] = {".musicxml", ".xml"};
inline constexpr std::string_view CompressedMusicXml[] = {".mxl"};
inline constexpr std::string_view Imelody[] = {".imy"};
// A hummed, sung or whistled melody: the audio files the analysis reads.
inline constexpr std::string_view Recording[] = {".wav", ".flac", ".ogg", ".opus", ".mp3"};
}  // namespace file_extensions

inline constexpr std::array<FileFormat<MelodyFormat>, 6> MelodyFormats = {{
    {MelodyFormat::Midi, "MIDI", file_extensions::Midi, {}},
    {MelodyFormat::Mml, "MML", file_extensions::Mml, {}},
    {MelodyFormat::Rtttl, "RTTTL", file_extensions::Rtttl, file_extensions::Text},
    {MelodyFormat::MusicXml, "MusicXML", file_extensions::MusicXml, {}},
    {MelodyFormat::Abc, "ABC", file_extensions::Abc, {}},
    {MelodyFormat::Recording, "録音", file_extensions::Recording, {}},
}};

inline constexpr std::array<FileFormat<AudioFileFormat>, 5> AudioFormats = {{
    {AudioFileFormat::Wav, "WAV", file_extensions::Wav, {}},
    {AudioFileFormat::Flac, "FLAC", file_extensions::Flac, {}},
    {AudioFileFormat::OggVorbis, "Ogg Vorbis", file_extensions::Ogg, {}},
    {AudioFileFormat::Opus, "Opus", file_extensions::Opus, {}},
    {AudioFileFormat::Mp3, "MP3", file_extensions::Mp3, {}},
}};

inline constexpr std::array<FileFormat<ScoreFormat>, 7> ScoreFormats = {{
    {ScoreFormat::Midi, "MIDI", file_extensions::Midi, {}},
    {ScoreFormat::MusicXml, "MusicXML", file_extensions::UncompressedMusicXml, {}},
    {ScoreFormat::CompressedMusicXml, "MusicXML 圧縮", file_extensions::CompressedMusicXml, {}},
    {ScoreFormat::Rtttl, "RTTTL", file_extensions::Rtttl, {}},
    {ScoreFormat::Imelody, "iMelody", file_extensions::Imelody, {}},
    {ScoreFormat::Mml, "MML", file_extensions::Mml, {}},
    {ScoreFormat::Abc, "ABC", file_extensions::Abc, {}},
}};

// The row of a format in its table.
template <class Format, std::size_t Count>
const FileFormat<Format>& RowOf(const std::array<FileFormat<Format>, Count>& table, Format format) {
  for (const FileFormat<Format>& row : table)
    if (row.format == format) return row;
  return table.front();
}

// The row whose extensions end `fileName`, in any case, or nothing.
template <class Format, std::size_t Count>
std::optional<Format> FormatOfFileName(const std::array<FileFormat<Format>, Count>& table, std::string_view fileName) {
  for (const FileFormat<Format>& row : table)
    for (std::string_view extension : row.extensions)
      if (EndsWithIgnoringCase(fileName, extension)) return row.format;
  return std::nullopt;
}

// The row of an extension as std::filesystem::path::extension gives it
// (".WAV"), in any case, or nothing.
template <class Format, std::size_t Count>
std::optional<Format> FormatOfExtension(const std::array<FileFormat<Format>, Count>& table,
                                        std::string_view extension) {
  for (const FileFormat<Format>& row : table)
    for (std::string_view known : row.extensions)
      if (extension.size() == known.size() && EndsWithIgnoringCase(extension, known)) return row.format;
  return std::nullopt;
}

// The patterns of a row's filter: "*.mid *.midi".
template <class Format>
std::string FilterPatterns(const FileFormat<Format>& row) {
  std::string patterns;
  for (const auto& list : {row.extensions, row.alsoListed})
    for (std::string_view extension : list) (patterns += patterns.empty() ? "*" : " *") += extension;
  return patterns;
}

// A row as a dialog's filter: "MIDI (*.mid *.midi)".
template <class Format>
std::string FilterText(const FileFormat<Format>& row) {
  return std::string(row.name) + " (" + FilterPatterns(row) + ")";
}

// One filter for all of a table's rows: "NAME (*.mid *.midi *.mml …)".
template <class Format, std::size_t Count>
std::string FilterTextOfAll(std::string_view name, const std::array<FileFormat<Format>, Count>& table) {
  std::string patterns;
  for (const FileFormat<Format>& row : table) (patterns += patterns.empty() ? "" : " ") += FilterPatterns(row);
  return std::string(name) + " (" + patterns + ")";
}

}  // namespace tonarik
