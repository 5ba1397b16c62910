// Reading MusicXML scores (text or zipped) into one voice per part.
#include "musicxml_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "general_midi.h"
#include "text_melody_reading.h"
#include "utf8.h"

#ifdef TONARIK_HAVE_EXPAT
// Expat, of the three XML libraries Debian keeps (expat, libxml2, pugixml):
// it reads as a stream (no tree of a 16 MiB file in memory), it never opens
// a file or the network itself (an external entity is read only through a
// handler, and we set none), it guards against entity amplification on its
// own since 2.4, and it is the fastest of the three on a plain parse. We
// refuse a document that declares entities at all, so no entity is ever
// expanded, and parameter entities are never parsed.
#include <expat.h>
#endif
#ifdef TONARIK_HAVE_MINIZIP
// minizip, the zip library the .mxl export uses too (it brings nothing but zlib).
#include <minizip/unzip.h>

#include "memory_zip_io.h"
#endif

namespace tonarik {
namespace {

constexpr std::u16string_view TooLarge = u"ファイルが大きすぎます（16 MiB まで）";
constexpr std::size_t DeepestNesting = 256;
constexpr std::size_t LargestZipEntryCount = 10000;
constexpr std::size_t LargestContainerBytes = 1024 * 1024;
constexpr double SameTime = 1e-6;

// Semitones above C of the steps A-G.
constexpr std::array<int, 7> StepSemitone = {9, 11, 0, 2, 4, 5, 7};

// Quarter-note beats of a metronome mark's beat unit.
constexpr std::array<std::pair<std::string_view, double>, 7> BeatUnitBeats = {{
    {"whole", 4},
    {"half", 2},
    {"quarter", 1},
    {"eighth", 0.5},
    {"16th", 0.25},
    {"32nd", 0.125},
    {"breve", 8},
}};

std::u16string Utf16(std::string_view text) { return FromUtf8(text).text; }

std::u16string CountText(int count) { return DecimalText(count); }

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A number of the score's text, or nothing when it is none or absurd.
std::optional<double> NumberOf(std::string_view text) {
  const std::string value = Trimmed(text);
  if (value.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  if (end == value.c_str() || !std::isfinite(number) || std::abs(number) > 1e9) return std::nullopt;
  return number;
}

// The first number in a text such as "c. 120".
std::optional<double> LeadingNumberOf(std::string_view text) {
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos) return std::nullopt;
  return NumberOf(text.substr(digit, text.find_first_not_of("0123456789.", digit) - digit));
}

struct ReadNote {
  int pitch = 60;
  double onset = 0;
  double duration = 0;
  bool tieStart = false;
  bool tieStop = false;
};

struct PartBuild {
  std::string id;
  std::string name;
  std::string instrument;
  int program = 0;  // 1-128 as MusicXML counts, 0 when none
  int channel = 0;  // 1-16, 0 when none
  bool unpitched = false;
  std::vector<ReadNote> notes;
  std::optional<std::string> firstVoice;
  double end = 0;  // where its last measure ends, in beats
  int graceNotes = 0;
  int tupletNotes = 0;
  int otherVoiceNotes = 0;
};

// The note being read, from <note> to </note>.
struct NoteBuild {
  bool grace = false;
  bool cue = false;
  bool chord = false;
  bool rest = false;
  bool unpitched = false;
  bool pitched = false;
  int step = 0;
  double alter = 0;
  int octave = 4;
  double duration = 0;
  std::string voice;
  bool tieStart = false;
  bool tieStop = false;
  bool tuplet = false;
};

// What the parser's handlers build, element by element. Everything is
// kept per part; the score's first tempo is shared.
class ScoreBuilder {
 public:
  ScoreBuilder() { m_path.reserve(DeepestNesting + 1); }

  std::optional<std::u16string> start(std::string_view name, const char** attributes) {
    if (m_path.size() >= DeepestNesting) return u"要素の入れ子が深すぎます";
    if (m_path.empty()) {
      if (name == "score-timewise") return u"timewise の MusicXML は読めません（partwise だけを読みます）";
      if (name != "score-partwise") return u"MusicXML の楽譜ではありません（score-partwise がありません）";
    }
    // The path never grows past its reserve, so the parent's name stays put.
    const std::string_view parent = m_path.empty() ? std::string_view() : std::string_view(m_path.back());
    m_path.emplace_back(name);
    m_text.clear();
    const auto attribute = [&](std::string_view wanted) -> std::optional<std::string_view> {
      for (const char** a = attributes; a && *a; a += 2)
        if (wanted == a[0]) return std::string_view(a[1]);
      return std::nullopt;
    };
    if (const auto tempo = attribute("tempo"); tempo && name == "sound") setTempo(NumberOf(*tempo));

    if (name == "score-part") {
      m_listed = partWithId(std::string(attribute("id").value_or("")));
    } else if (name == "part") {
      m_current = partWithId(std::string(attribute("id").value_or("")));
      m_time = 0;
      m_measureEnd = 0;
      m_divisions = 1;
      m_transpose = 0;
      m_lastOnset = 0;
    } else if (name == "measure") {
      m_time = m_measureEnd;
    } else if (name == "note") {
      m_note = NoteBuild{};
      m_duration = 0;
    } else if (name == "backup" || name == "forward") {
      m_duration = 0;
    } else if (name == "transpose") {
      m_chromatic = 0;
      m_octaveChange = 0;
    } else if (name == "tie" || name == "tied") {
      const auto type = attribute("type").value_or("");
      if (type == "start") m_note.tieStart = true;
      if (type == "stop") m_note.tieStop = true;
    } else if (name == "metronome") {
      m_beatUnit = 0;
      m_beatUnitDots = 0;
    }
    if (parent == "note") {
      if (name == "grace") m_note.grace = true;
      if (name == "cue") m_note.cue = true;
      if (name == "chord") m_note.chord = true;
      if (name == "rest") m_note.rest = true;
      if (name == "unpitched") m_note.unpitched = true;
      if (name == "pitch") m_note.pitched = true;
      if (name == "time-modification") m_note.tuplet = true;
    }
    return std::nullopt;
  }

  void text(std::string_view data) {
    if (m_text.size() < 4096) m_text.append(data.substr(0, 4096 - m_text.size()));
  }

  void end() {
    const std::string name = std::move(m_path.back());
    m_path.pop_back();
    const std::string_view parent = m_path.empty() ? std::string_view() : std::string_view(m_path.back());
    const std::string value = Trimmed(m_text);
    m_text.clear();

    PartBuild* listed = m_listed ? &m_parts[*m_listed] : nullptr;
    if (name == "score-part") {
      m_listed.reset();
    } else if (listed != nullptr && name == "part-name" && parent == "score-part") {
      listed->name = value;
    } else if (listed != nullptr && name == "instrument-name" && parent == "score-instrument") {
      if (listed->instrument.empty()) listed->instrument = value;
    } else if (listed != nullptr && name == "midi-program") {
      if (const auto number = NumberOf(value); number && *number >= 1 && *number <= 128 && listed->program == 0)
        listed->program = static_cast<int>(*number);
    } else if (listed != nullptr && name == "midi-channel") {
      if (const auto number = NumberOf(value); number && listed->channel == 0)
        listed->channel = static_cast<int>(*number);
    } else if (listed != nullptr && name == "midi-unpitched") {
      listed->unpitched = true;
    } else if (name == "part") {
      m_parts[*m_current].end = m_measureEnd;
      m_current.reset();
    } else if (!m_current) {
      return;
    } else if (name == "beats" && parent == "time") {
      m_timeBeats = NumberOf(value);
    } else if (name == "beat-type" && parent == "time") {
      if (const auto type = NumberOf(value); type && *type > 0 && m_timeBeats && *m_timeBeats > 0 && !m_beatsPerBar)
        m_beatsPerBar = *m_timeBeats * 4 / *type;
    } else if (name == "divisions") {
      if (const auto number = NumberOf(value); number && *number > 0) m_divisions = *number;
    } else if (name == "chromatic" && parent == "transpose") {
      if (const auto number = NumberOf(value); number && std::abs(*number) <= 48)
        m_chromatic = static_cast<int>(std::lround(*number));
    } else if (name == "octave-change" && parent == "transpose") {
      if (const auto number = NumberOf(value); number && std::abs(*number) <= 4)
        m_octaveChange = static_cast<int>(std::lround(*number));
    } else if (name == "transpose") {
      // Written pitch plus this is the sounding pitch.
      m_transpose = m_chromatic + 12 * m_octaveChange;
    } else if (name == "step" && parent == "pitch") {
      if (value.size() == 1 && value[0] >= 'A' && value[0] <= 'G')
        m_note.step = StepSemitone[static_cast<std::size_t>(value[0] - 'A')];
    } else if (name == "alter" && parent == "pitch") {
      if (const auto number = NumberOf(value); number && std::abs(*number) <= 3) m_note.alter = *number;
    } else if (name == "octave" && parent == "pitch") {
      if (const auto number = NumberOf(value); number && *number >= 0 && *number <= 9)
        m_note.octave = static_cast<int>(*number);
    } else if (name == "duration" && (parent == "note" || parent == "backup" || parent == "forward")) {
      if (const auto number = NumberOf(value); number && *number >= 0) m_duration = *number / m_divisions;
      if (parent == "note") m_note.duration = m_duration;
    } else if (name == "voice" && parent == "note") {
      m_note.voice = value;
    } else if (name == "backup") {
      m_time = std::max(0.0, m_time - m_duration);
    } else if (name == "forward") {
      advance(m_duration);
    } else if (name == "note") {
      noteEnd();
    } else if (name == "beat-unit") {
      for (const auto& [unit, beats] : BeatUnitBeats)
        if (unit == value) m_beatUnit = beats;
    } else if (name == "beat-unit-dot") {
      ++m_beatUnitDots;
    } else if (name == "per-minute") {
      m_perMinute = LeadingNumberOf(value);
    } else if (name == "metronome") {
      if (m_beatUnit > 0 && m_perMinute) setTempo(*m_perMinute * m_beatUnit * (2 - std::pow(0.5, m_beatUnitDots)));
    }
  }

  std::vector<MelodyPart> parts() const {
    std::vector<MelodyPart> parts;
    for (const PartBuild& build : m_parts) parts.push_back(partOf(build, static_cast<int>(parts.size()) + 1));
    return parts;
  }

 private:
  // Parts by index, since a part listed late moves the others in memory.
  std::size_t partWithId(const std::string& id) {
    for (std::size_t i = 0; i < m_parts.size(); ++i)
      if (m_parts[i].id == id) return i;
    m_parts.push_back(PartBuild{});
    m_parts.back().id = id;
    return m_parts.size() - 1;
  }

  void setTempo(std::optional<double> bpm) {
    if (!m_tempo && bpm && *bpm >= 1 && *bpm <= 999) m_tempo = *bpm;
  }

  void advance(double beats) {
    m_time += beats;
    m_measureEnd = std::max(m_measureEnd, m_time);
  }

  void noteEnd() {
    PartBuild& part = m_parts[*m_current];
    if (m_note.grace) {
      ++part.graceNotes;
      return;
    }
    const double onset = m_note.chord ? m_lastOnset : m_time;
    if (!m_note.chord) {
      m_lastOnset = m_time;
      advance(m_note.duration);
    }
    if (m_note.cue) return;
    if (m_note.unpitched) part.unpitched = true;
    const std::string voice = m_note.voice.empty() ? "1" : m_note.voice;
    if (!part.firstVoice) part.firstVoice = voice;
    if (voice != *part.firstVoice) {
      if (m_note.pitched) ++part.otherVoiceNotes;
      return;
    }
    if (!m_note.pitched || m_note.rest) return;
    if (m_note.tuplet) ++part.tupletNotes;
    const int pitch =
        12 * (m_note.octave + 1) + m_note.step + static_cast<int>(std::lround(m_note.alter)) + m_transpose;
    if (pitch < 0 || pitch > 127) return;
    if (part.notes.size() < LargestScoreBytes / 16)
      part.notes.push_back({pitch, onset, m_note.duration, m_note.tieStart, m_note.tieStop});
  }

  MelodyPart partOf(const PartBuild& build, int number) const {
    MelodyPart part;
    part.number = number;
    part.name = Utf16(build.name);
    part.instrument = Utf16(build.instrument);
    if (part.instrument.empty() && build.program > 0)
      part.instrument = std::u16string(GeneralMidiProgramNames[static_cast<std::size_t>(build.program - 1)]);
    part.drums = build.channel == 10 || build.unpitched;
    MelodyVoice& voice = part.voice;
    if (m_tempo) voice.tempoBpm = *m_tempo;
    if (m_beatsPerBar && *m_beatsPerBar <= 64) voice.beatsPerBar = *m_beatsPerBar;
    voice.endBeats = build.end;

    std::vector<ReadNote> notes = build.notes;
    std::stable_sort(notes.begin(), notes.end(), [](const ReadNote& a, const ReadNote& b) {
      return a.onset < b.onset - SameTime || (std::abs(a.onset - b.onset) <= SameTime && a.pitch > b.pitch);
    });
    // A tie stops at a note of the same pitch that starts where the tied
    // note ends; that note's time joins the first.
    std::map<int, std::size_t> openTies;
    std::vector<bool> joined(notes.size(), false);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      ReadNote& note = notes[i];
      if (note.tieStop) {
        const auto open = openTies.find(note.pitch);
        if (open != openTies.end()) {
          ReadNote& first = notes[open->second];
          if (std::abs(first.onset + first.duration - note.onset) <= SameTime) {
            first.duration += note.duration;
            joined[i] = true;
            if (!note.tieStart) openTies.erase(open);
            continue;
          }
        }
      }
      if (note.tieStart) {
        openTies[note.pitch] = i;
      } else {
        openTies.erase(note.pitch);
      }
    }
    // Chords to their top note: of the notes struck together the first in
    // the order above is the highest; a note still sounding when the next
    // one starts ends there.
    bool reducedHere = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (joined[i]) continue;
      const ReadNote& note = notes[i];
      if (!voice.notes.empty()) {
        VoiceNote& before = voice.notes.back();
        if (std::abs(before.onsetBeats - note.onset) <= SameTime) {
          // Counted once a moment, as for MIDI.
          if (!reducedHere) ++voice.chordsReduced;
          reducedHere = true;
          continue;
        }
        reducedHere = false;
        before.durationBeats = std::min(before.durationBeats, note.onset - before.onsetBeats);
      }
      voice.notes.push_back({note.pitch, note.onset, note.duration});
    }
    if (build.graceNotes > 0)
      voice.warnings.push_back(u"装飾音 " + CountText(build.graceNotes) + u" 個を読み飛ばしました");
    if (build.tupletNotes > 0)
      voice.warnings.push_back(u"連符の音符 " + CountText(build.tupletNotes) + u" 個は 16 分音符の長さに丸めます");
    if (build.otherVoiceNotes > 0)
      voice.warnings.push_back(u"第 1 声部のほかの声部の音符 " + CountText(build.otherVoiceNotes) +
                               u" 個は読みませんでした");
    voice.skippedCommands = build.graceNotes;
    return part;
  }

  std::vector<std::string> m_path;
  std::string m_text;
  std::vector<PartBuild> m_parts;
  std::optional<std::size_t> m_current;  // the <part> being read
  std::optional<std::size_t> m_listed;   // the <score-part> being read
  NoteBuild m_note;
  double m_divisions = 1;
  double m_duration = 0;
  double m_time = 0;
  double m_measureEnd = 0;
  double m_lastOnset = 0;
  int m_transpose = 0;
  int m_chromatic = 0;
  int m_octaveChange = 0;
  std::optional<double> m_tempo;
  std::optional<double> m_timeBeats;
  std::optional<double> m_beatsPerBar;  // of the first time signature
  double m_beatUnit = 0;
  int m_beatUnitDots = 0;
  std::optional<double> m_perMinute;
};

#ifdef TONARIK_HAVE_EXPAT

// One expat parser with the handlers of a ScoreBuilder, or of the small
// reader of a .mxl's container. A handler that refuses stops the parser and
// leaves its reason.
class XmlParser {
 public:
  XmlParser() : m_parser(XML_ParserCreate("UTF-8")) {
    if (m_parser == nullptr) return;
    XML_SetUserData(m_parser, this);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetEntityDeclHandler(m_parser, &XmlParser::onEntityDeclaration);
    XML_SetElementHandler(m_parser, &XmlParser::onStart, &XmlParser::onEnd);
    XML_SetCharacterDataHandler(m_parser, &XmlParser::onText);
  }
  ~XmlParser() {
    if (m_parser != nullptr) XML_ParserFree(m_parser);
  }
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  using StartHandler = std::optional<std::u16string> (*)(void* context, std::string_view name, const char** attributes);
  using TextHandler = void (*)(void* context, std::string_view text);
  using EndHandler = void (*)(void* context);

  // The reason the text is refused, "3行5列: …", or nothing when it parsed.
  std::optional<std::u16string> parse(std::string_view text, void* context, StartHandler start, TextHandler onText,
                                      EndHandler end) {
    if (m_parser == nullptr) return u"メモリーが足りません";
    m_context = context;
    m_start = start;
    m_textHandler = onText;
    m_end = end;
    const XML_Status status = XML_Parse(m_parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (status == XML_STATUS_OK) return std::nullopt;
    if (m_refusal) return *m_refusal;
    const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
    const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
    const char* reason = XML_ErrorString(XML_GetErrorCode(m_parser));
    return PlaceText(line, column) + u"XML として読めません（" + Utf16(reason ? reason : "") + u"）";
  }

 private:
  // Where the event that refuses starts.
  void refuse(std::u16string reason) {
    const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
    const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
    if (!m_refusal) m_refusal = PlaceText(line, column) + reason;
    XML_StopParser(m_parser, XML_FALSE);
  }

  static void XMLCALL onEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                          const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<XmlParser*>(self)->refuse(u"実体（ENTITY）を宣言した XML は読みません");
  }
  static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<XmlParser*>(data);
    if (self->m_refusal) return;
    if (auto reason = self->m_start(self->m_context, name, attributes)) self->refuse(std::move(*reason));
  }
  static void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* self = static_cast<XmlParser*>(data);
    if (!self->m_refusal) self->m_end(self->m_context);
  }
  static void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<XmlParser*>(data);
    if (!self->m_refusal)
      self->m_textHandler(self->m_context, std::string_view(text, static_cast<std::size_t>(length)));
  }

  XML_Parser m_parser;
  void* m_context = nullptr;
  StartHandler m_start = nullptr;
  TextHandler m_textHandler = nullptr;
  EndHandler m_end = nullptr;
  std::optional<std::u16string> m_refusal;
};

// The builder and the stop it looks at; a stop ends the parse as a
// refusal, since nothing may be thrown through the parser's C frames.
struct ScoreReading {
  ScoreBuilder builder;
  CancelCheck cancel;
  std::uint32_t elements = 0;
};

Expected<std::vector<MelodyPart>, std::u16string> ReadScoreText(std::string_view text, CancelCheck cancel) {
  if (text.size() > LargestScoreBytes) return Unexpected(std::u16string(TooLarge));
  ScoreReading reading{{}, cancel};
  XmlParser parser;
  const auto refusal = parser.parse(
      text, &reading,
      [](void* context, std::string_view name, const char** attributes) {
        auto* reading = static_cast<ScoreReading*>(context);
        if (++reading->elements % CancelCheck::StepsPerLook == 0 && reading->cancel.stopRequested())
          return std::optional<std::u16string>(u"cancelled");
        return reading->builder.start(name, attributes);
      },
      [](void* context, std::string_view data) { static_cast<ScoreReading*>(context)->builder.text(data); },
      [](void* context) { static_cast<ScoreReading*>(context)->builder.end(); });
  cancel.throwIfStopped();
  if (refusal) return Unexpected(*refusal);
  return reading.builder.parts();
}

#else

Expected<std::vector<MelodyPart>, std::u16string> ReadScoreText(std::string_view, CancelCheck) {
  return Unexpected(std::u16string(u"この版は MusicXML を読めません（XML ライブラリなしで作られています）"));
}

#endif

#if defined(TONARIK_HAVE_MINIZIP) && defined(TONARIK_HAVE_EXPAT)

// The rootfile's path in META-INF/container.xml, the file a .mxl says holds
// its score.
std::optional<std::string> RootFileOf(std::string_view container) {
  struct Search {
    std::optional<std::string> path;
  } search;
  XmlParser parser;
  parser.parse(
      container, &search,
      [](void* context, std::string_view name, const char** attributes) -> std::optional<std::u16string> {
        auto* found = static_cast<Search*>(context);
        if (name != "rootfile" || found->path) return std::nullopt;
        for (const char** a = attributes; *a; a += 2)
          if (std::string_view(a[0]) == "full-path") found->path = a[1];
        return std::nullopt;
      },
      [](void*, std::string_view) {}, [](void*) {});
  return search.path;
}

// A zip in memory, read entry by entry, never more of an entry than asked.
class ZipArchive {
 public:
  explicit ZipArchive(std::string_view bytes) : m_stream{std::string(bytes), 0} {
    zlib_filefunc64_def io = MemoryZipIo(m_stream);
    m_archive = unzOpen2_64("score.mxl", &io);
  }
  ~ZipArchive() {
    if (m_archive != nullptr) unzClose(m_archive);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool opened() const { return m_archive != nullptr; }

  std::optional<std::size_t> entryCount() const {
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(m_archive, &info) != UNZ_OK) return std::nullopt;
    return static_cast<std::size_t>(info.number_entry);
  }

  // The names of the entries, at most `limit` of them.
  std::vector<std::string> names(std::size_t limit) const {
    std::vector<std::string> names;
    for (int status = unzGoToFirstFile(m_archive); status == UNZ_OK && names.size() < limit;
         status = unzGoToNextFile(m_archive)) {
      std::array<char, 1024> name{};
      if (unzGetCurrentFileInfo64(m_archive, nullptr, name.data(), name.size() - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        break;
      names.emplace_back(name.data());
    }
    return names;
  }

  // The entry's bytes, at most `limit`: refused when it holds more, whatever
  // its header claims, when it is encrypted, or when it fails its check sum.
  Expected<std::string, std::u16string> read(const std::string& name, std::size_t limit) const {
    if (unzLocateFile(m_archive, name.c_str(), 1) != UNZ_OK) return Unexpected(std::u16string(u"見つかりません"));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.flag & 1) != 0 || unzOpenCurrentFile(m_archive) != UNZ_OK)
      return Unexpected(std::u16string(u"読めません（暗号化されているか、壊れています）"));
    std::string content;
    std::array<char, 65536> buffer{};
    for (;;) {
      const int got = unzReadCurrentFile(m_archive, buffer.data(), buffer.size());
      if (got < 0) {
        unzCloseCurrentFile(m_archive);
        return Unexpected(std::u16string(u"壊れていて読めません"));
      }
      if (got == 0) break;
      content.append(buffer.data(), static_cast<std::size_t>(got));
      if (content.size() > limit) {
        unzCloseCurrentFile(m_archive);
        return Unexpected(std::u16string(TooLarge));
      }
    }
    if (unzCloseCurrentFile(m_archive) != UNZ_OK) return Unexpected(std::u16string(u"壊れていて読めません"));
    return content;
  }

 private:
  MemoryZipStream m_stream;
  unzFile m_archive = nullptr;
};

bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (AsciiLower(text[text.size() - end.size() + i]) != end[i]) return false;
  return true;
}

Expected<std::vector<MelodyPart>, std::u16string> ReadCompressedScore(std::string_view bytes, CancelCheck cancel) {
  const ZipArchive archive(bytes);
  if (!archive.opened()) return Unexpected(std::u16string(u"MusicXML の圧縮ファイル（.mxl）として開けません"));
  const auto count = archive.entryCount();
  if (!count || *count > LargestZipEntryCount)
    return Unexpected(std::u16string(u"圧縮ファイルの中のファイルが多すぎます"));
  const std::vector<std::string> names = archive.names(LargestZipEntryCount);

  std::optional<std::string> score;
  const auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  if (has("META-INF/container.xml")) {
    const auto text = archive.read("META-INF/container.xml", LargestContainerBytes);
    if (!text) return Unexpected(u"META-INF/container.xml: " + text.error());
    if (auto path = RootFileOf(*text); path && has(*path)) score = std::move(path);
  }
  for (const std::string& name : names) {
    if (score) break;
    if (name.rfind("META-INF/", 0) != 0 && (EndsWith(name, ".xml") || EndsWith(name, ".musicxml"))) score = name;
  }
  if (!score) return Unexpected(std::u16string(u"圧縮ファイルの中に MusicXML の楽譜がありません"));
  const std::u16string entry = Utf16(*score) + u": ";
  const auto text = archive.read(*score, LargestScoreBytes);
  if (!text) return Unexpected(entry + text.error());
  auto parts = ReadScoreText(*text, cancel);
  if (!parts) return Unexpected(entry + parts.error());
  return parts;
}

#else

Expected<std::vector<MelodyPart>, std::u16string> ReadCompressedScore(std::string_view, CancelCheck) {
  return Unexpected(std::u16string(u"この版は .mxl を読めません（zip ライブラリなしで作られています）"));
}

#endif

}  // namespace

bool IsZipArchive(std::string_view bytes) { return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

Expected<std::vector<MelodyPart>, std::u16string> ReadMusicXml(std::string_view bytes, CancelCheck cancel) {
  if (bytes.size() > LargestScoreBytes) return Unexpected(std::u16string(TooLarge));
  if (IsZipArchive(bytes)) return ReadCompressedScore(bytes, cancel);
  return ReadScoreText(bytes, cancel);
}

}  // namespace tonarik
