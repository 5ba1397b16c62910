// Reading MusicXML scores (text or zipped) into one voice per part.
#include "musicxml_reader.h"

#include "musicxml_score.h"
#include "mxl_archive.h"
#include "utf8.h"

namespace tonarik {
namespace {

#ifdef TONARIK_HAVE_EXPAT

Expected<std::vector<MelodyPart>, std::u16string> ReadScoreText(std::string_view text, CancelCheck cancel) {
  if (text.size() > LargestScoreBytes) return Unexpected(TooLargeText(LargestScoreBytes));
  WrittenScoreReading reading = ReadWrittenScore(text, cancel);
  if (!reading.score) return Unexpected(std::move(reading.refusal));
  return PlayedParts(*reading.score);
}

#else

Expected<std::vector<MelodyPart>, std::u16string> ReadScoreText(std::string_view, CancelCheck) {
  return Unexpected(std::u16string(u"この版は MusicXML を読めません（XML ライブラリなしで作られています）"));
}

#endif

}  // namespace

bool IsZipArchive(std::string_view bytes) { return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

Expected<std::vector<MelodyPart>, std::u16string> ReadMusicXml(std::string_view bytes, CancelCheck cancel) {
  if (bytes.size() > LargestScoreBytes) return Unexpected(TooLargeText(LargestScoreBytes));
  if (!IsZipArchive(bytes)) return ReadScoreText(bytes, cancel);
  const auto score = ScoreOfArchive(bytes);
  if (!score) return Unexpected(score.error());
  auto parts = ReadScoreText(score->text, cancel);
  if (!parts) return Unexpected(FromUtf8(score->entry).text + u": " + parts.error());
  return parts;
}

}  // namespace tonarik
