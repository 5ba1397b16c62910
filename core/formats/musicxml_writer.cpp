// Writing a code's entries as a MusicXML score, plain or compressed.
#include "musicxml_writer.h"

#include <array>
#include <map>
#include <utility>

#include "score_bars.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr std::string_view Header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"3.1\">\n";
constexpr std::string_view PartList =
    "  <part-list>\n"
    "    <score-part id=\"P1\">\n"
    "      <part-name>Melody</part-name>\n"
    "    </score-part>\n"
    "  </part-list>\n"
    "  <part id=\"P1\">\n";
constexpr std::string_view Footer =
    "  </part>\n"
    "</score-partwise>\n";
constexpr int Divisions = 4;  // to the quarter note: a 16th is one

// The twelve semitones from C spelt with sharps, as the code writes them.
constexpr std::array<std::pair<char, int>, 12> Spelling = {{
    {'C', 0},
    {'C', 1},
    {'D', 0},
    {'D', 1},
    {'E', 0},
    {'F', 0},
    {'F', 1},
    {'G', 0},
    {'G', 1},
    {'A', 0},
    {'A', 1},
    {'B', 0},
}};

struct NoteType {
  int sixteenths;
  std::string_view type;
  bool dotted;
};
constexpr std::array<NoteType, 8> NoteTypes = {{
    {16, "whole", false},
    {12, "half", true},
    {8, "half", false},
    {6, "quarter", true},
    {4, "quarter", false},
    {3, "eighth", true},
    {2, "eighth", false},
    {1, "16th", false},
}};

const NoteType& NoteTypeOf(int sixteenths) {
  for (const NoteType& type : NoteTypes)
    if (type.sixteenths == sixteenths) return type;
  return NoteTypes[4];
}

// The title as XML text: the five characters XML reserves escaped, and the
// control characters XML 1.0 cannot hold left out.
std::string Escaped(std::u16string_view text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

void WriteNote(std::string& out, const ScorePiece& piece, bool tiedFromBefore, std::map<int, int>& shownAlter) {
  const NoteType& type = NoteTypeOf(piece.sixteenths);
  out += "      <note>\n";
  std::string accidental;
  if (piece.midiPitch < 0) {
    out += "        <rest/>\n";
  } else {
    const auto [step, alter] = Spelling[static_cast<std::size_t>(piece.midiPitch % 12)];
    const int octave = piece.midiPitch / 12 - 1;
    out += "        <pitch>\n          <step>";
    out += step;
    out += "</step>\n";
    if (alter != 0) out += "          <alter>1</alter>\n";
    out += "          <octave>" + std::to_string(octave) + "</octave>\n        </pitch>\n";
    // A sharp or a natural is shown where the bar has not yet set this
    // staff position so; a tied note carries its first note's sign.
    int& shown = shownAlter[step * 16 + octave];
    if (!tiedFromBefore && shown != alter) accidental = alter != 0 ? "sharp" : "natural";
    shown = alter;
  }
  out += "        <duration>" + std::to_string(piece.sixteenths) + "</duration>\n";
  if (tiedFromBefore) out += "        <tie type=\"stop\"/>\n";
  if (piece.tieToNext) out += "        <tie type=\"start\"/>\n";
  out += "        <voice>1</voice>\n        <type>";
  out += type.type;
  out += "</type>\n";
  if (type.dotted) out += "        <dot/>\n";
  if (!accidental.empty()) out += "        <accidental>" + accidental + "</accidental>\n";
  if (tiedFromBefore || piece.tieToNext) {
    out += "        <notations>\n";
    if (tiedFromBefore) out += "          <tied type=\"stop\"/>\n";
    if (piece.tieToNext) out += "          <tied type=\"start\"/>\n";
    out += "        </notations>\n";
  }
  out += "      </note>\n";
}

void WriteAttributes(std::string& out, int tempo) {
  out +=
      "      <attributes>\n"
      "        <divisions>" +
      std::to_string(Divisions) +
      "</divisions>\n"
      "        <key>\n          <fifths>0</fifths>\n        </key>\n"
      "        <time>\n          <beats>4</beats>\n          <beat-type>4</beat-type>\n        </time>\n"
      "        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        </clef>\n"
      "      </attributes>\n";
  const std::string bpm = std::to_string(tempo);
  out +=
      "      <direction placement=\"above\">\n"
      "        <direction-type>\n"
      "          <metronome>\n"
      "            <beat-unit>quarter</beat-unit>\n"
      "            <per-minute>" +
      bpm +
      "</per-minute>\n"
      "          </metronome>\n"
      "        </direction-type>\n"
      "        <sound tempo=\"" +
      bpm +
      "\"/>\n"
      "      </direction>\n";
}

}  // namespace

ScoreFile WriteMusicXml(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  const ScoreBars laid = LayOutBars(notes);
  ScoreFile file;
  std::string& out = file.bytes;
  // The size is known within a little from the notes and bars: a note
  // takes under 480 bytes, a bar's lines under 64. Room for it at once, so
  // a long score's text does not grow step by step.
  out.reserve(4096 + 480 * PieceCount(laid) + 64 * laid.bars.size());
  out += Header;
  if (!settings.title.empty()) {
    const std::string title = Escaped(settings.title);
    out += "  <work>\n    <work-title>" + title + "</work-title>\n  </work>\n";
    out += "  <movement-title>" + title + "</movement-title>\n";
  }
  out +=
      "  <identification>\n    <encoding>\n      <software>Tonarik</software>\n    </encoding>\n"
      "  </identification>\n";
  out += PartList;
  bool tiedFromBefore = false;
  const std::size_t barCount = std::max<std::size_t>(laid.bars.size(), 1);
  for (std::size_t b = 0; b < barCount; ++b) {
    out += "    <measure number=\"" + std::to_string(b + 1) + "\">\n";
    if (b == 0) WriteAttributes(out, ScoreTempo(settings));
    std::map<int, int> shownAlter;
    if (b < laid.bars.size()) {
      for (const ScorePiece& piece : laid.bars[b]) {
        WriteNote(out, piece, tiedFromBefore, shownAlter);
        tiedFromBefore = piece.tieToNext;
      }
    } else {
      // A melody without entries is one bar of rest.
      out +=
          "      <note>\n        <rest measure=\"yes\"/>\n        <duration>16</duration>\n"
          "        <voice>1</voice>\n      </note>\n";
    }
    out += "    </measure>\n";
  }
  out += Footer;
  if (laid.notesAcrossBarLines > 0) file.report.push_back(AcrossBarLinesReport(laid.notesAcrossBarLines));
  return file;
}

}  // namespace tonarik

// The zip library: minizip, because all it brings is zlib. libzip serves as
// well but brings libcrypto too, and loading that costs every start of the
// tool about 1.8 ms against minizip's 0.1 ms (hyperfine over a program that
// only links each, against one that links neither).
#ifdef TONARIK_HAVE_MINIZIP
#include <minizip/zip.h>

#include "memory_zip_io.h"

namespace tonarik {
namespace {

constexpr std::string_view ScoreEntry = "score.musicxml";
constexpr std::string_view MimeType = "application/vnd.recordare.musicxml";
constexpr std::string_view Container =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container>\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"score.musicxml\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// zlib's own default level, as zip tools use: the highest level takes
// several times as long for a file a fifth smaller, of a score that is
// small either way.
bool AddEntry(zipFile zip, std::string_view name, std::string_view data, bool compressed) {
  zip_fileinfo info{};  // no date: the same score gives the same bytes
  const std::string entryName(name);
  if (zipOpenNewFileInZip(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, compressed ? Z_DEFLATED : 0,
                          compressed ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK)
    return false;
  const bool written = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

bool CanWriteCompressedMusicXml() { return true; }

Expected<ScoreFile, std::string> WriteCompressedMusicXml(std::span<const CodeNote> notes,
                                                         const ScoreSettings& settings) {
  ScoreFile score = WriteMusicXml(notes, settings);
  MemoryZipStream memory;
  zlib_filefunc64_def io = MemoryZipIo(memory);
  zipFile zip = zipOpen2_64("score.mxl", APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) return Unexpected(std::string("圧縮ファイルを作れませんでした"));
  // The MIME type first and stored, so that a reader knows the file by its first bytes.
  const bool added = AddEntry(zip, "mimetype", MimeType, false) &&
                     AddEntry(zip, "META-INF/container.xml", Container, true) &&
                     AddEntry(zip, ScoreEntry, score.bytes, true);
  if (zipClose(zip, nullptr) != ZIP_OK || !added) return Unexpected(std::string("楽譜を圧縮できませんでした"));
  score.bytes = std::move(memory.bytes);
  return score;
}

}  // namespace tonarik
#else
namespace tonarik {

bool CanWriteCompressedMusicXml() { return false; }

Expected<ScoreFile, std::string> WriteCompressedMusicXml(std::span<const CodeNote>, const ScoreSettings&) {
  return Unexpected(std::string("この版は .mxl を書き出せません（.musicxml なら書き出せます）"));
}

}  // namespace tonarik
#endif
