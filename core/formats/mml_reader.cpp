// The MML reader: one voice from a melody text, with errors by line and column.
#include "mml_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "melody_fitting.h"

namespace tonarik {
namespace {

constexpr int DefaultOctave = 4;
constexpr int LowestOctave = 0;
constexpr int HighestOctave = 9;
constexpr double DefaultTempo = 120;
constexpr int HighestTempo = 999;
constexpr std::size_t DeepestLoops = 64;
constexpr int MostLoopPasses = 999;
// Loops multiply notes; this keeps "[[[[c]99]99]99]99" within any melody.
constexpr std::size_t MostNotes = 200000;

// Semitones above C of the note letters a-g.
constexpr std::array<int, 7> LetterSemitone = {9, 11, 0, 2, 4, 5, 7};

struct FirstSeen {
  int line = 0;
  int column = 0;
  int count = 0;
};

class MmlParser {
 public:
  explicit MmlParser(std::string_view text, CancelCheck cancel = {}) : m_cursor(text), m_cancel(cancel) {}

  // Every part, or the first error. The first tempo of any part is the
  // tempo of all, since the parts play together.
  Expected<std::vector<MelodyVoice>, TextReadError> readParts() {
    int lastLine = 0;
    while (true) {
      m_cancel.step();
      m_cursor.skipBlanks();
      if (m_cursor.atEnd()) break;
      const bool lineStart = m_cursor.line() != lastLine;
      lastLine = m_cursor.line();
      if (comment(lineStart)) continue;
      const char c = AsciiLower(m_cursor.peek());
      if (c == ';') {
        m_partStarts.push_back({m_cursor.line(), m_cursor.column()});
        m_cursor.advance();
        endPart();
        continue;
      }
      std::optional<TextReadError> error = command(c);
      if (error) return Unexpected(*error);
    }
    endPart();
    // Parts a trailing ";" leaves empty are no parts.
    while (m_parts.size() > 1 && m_parts.back().notes.empty() && m_parts.back().warnings.empty()) m_parts.pop_back();
    for (MelodyVoice& part : m_parts) part.tempoBpm = m_tempo.value_or(DefaultTempo);
    return std::move(m_parts);
  }

  // The place of each ";" that starts a part after the first.
  const std::vector<std::pair<int, int>>& partStarts() const { return m_partStarts; }

 private:
  enum class Last { Nothing, Note, Rest };

  // Where a loop "[" was opened, and its ":" (the last pass ends there).
  struct Loop {
    std::size_t firstNote = 0;
    double startTime = 0;
    std::optional<std::pair<std::size_t, double>> lastPassEnd;
  };

  // "#…" or "//…" at the start of a line (after blanks), "/* … */" anywhere.
  bool comment(bool lineStart) {
    const char c = m_cursor.peek();
    if (lineStart && c == '#') {
      skipLine();
      return true;
    }
    if (c != '/') return false;
    const int line = m_cursor.line();
    const int column = m_cursor.column();
    m_cursor.advance();
    if (m_cursor.peek() == '/') {
      skipLine();
      return true;
    }
    if (m_cursor.peek() != '*') {
      skip(u"/", line, column);
      return true;
    }
    m_cursor.advance();
    char before = '\0';
    while (!m_cursor.atEnd()) {
      const char now = m_cursor.peek();
      m_cursor.advance();
      if (before == '*' && now == '/') return true;
      before = now;
    }
    warn(line, column, u"「/*」のコメントが閉じていません");
    return true;
  }

  void skipLine() {
    const int line = m_cursor.line();
    while (!m_cursor.atEnd() && m_cursor.line() == line) m_cursor.advance();
  }

  // The part read so far becomes one of the file's, with its warnings, and
  // the next starts from the defaults.
  void endPart() {
    if (m_tieWanted) warn(m_tieLine, m_tieColumn, u"「&」の後に音符がないので、つなぎませんでした");
    if (!m_loops.empty()) warn(m_loopLine, m_loopColumn, u"「[」の繰り返しが閉じていないので、一度だけにしました");
    for (const auto& [name, seen] : m_skipped) {
      std::u16string text = PlaceText(seen.line, seen.column) + u"コマンド「" + name + u"」を読み飛ばしました";
      if (seen.count > 1) text += u"（全部で " + DecimalText(seen.count) + u" 回）";
      m_voice.warnings.push_back(std::move(text));
      m_voice.skippedCommands += seen.count;
    }
    m_voice.endBeats = m_time;
    m_parts.push_back(std::move(m_voice));
    m_voice = MelodyVoice{};
    m_skipped.clear();
    m_octave = DefaultOctave;
    m_defaultLength = 1;
    m_time = 0;
    m_last = Last::Nothing;
    m_tieWanted = false;
    m_loops.clear();
  }

  void skip(std::u16string name, int line, int column) {
    for (auto& [known, seen] : m_skipped)
      if (known == name) {
        ++seen.count;
        return;
      }
    m_skipped.push_back({std::move(name), {line, column, 1}});
  }

  // "]n": the notes since "[" n times in all (twice without a number).
  std::optional<TextReadError> loopEnd(int line, int column) {
    m_cursor.skipBlanks();
    const int count = std::clamp(m_cursor.number().value_or(2), 1, MostLoopPasses);
    if (m_loops.empty()) {
      warn(line, column, u"「]」の前に「[」がないので、読み飛ばしました");
      return std::nullopt;
    }
    const Loop loop = m_loops.back();
    m_loops.pop_back();
    const std::size_t end = m_voice.notes.size();
    const double length = m_time - loop.startTime;
    const auto [partialNotes, partialLength] = loop.lastPassEnd.value_or(std::pair{end, m_time});
    if (count == 1) {
      // A single pass that ends at ":" takes back what followed, ties and all.
      if (partialNotes < end) {
        m_voice.notes.resize(partialNotes);
        m_last = Last::Nothing;
        m_tieWanted = false;
      }
      m_time = partialLength;
      return std::nullopt;
    }
    for (int pass = 1; pass < count; ++pass) {
      const bool last = pass == count - 1;
      const std::size_t stop = last ? partialNotes : end;
      if (m_voice.notes.size() + (stop - loop.firstNote) > MostNotes || m_time + length > LongestMelodyBeats) {
        warn(line, column, u"繰り返しが長すぎるので、途中までにしました");
        break;
      }
      const double shift = m_time - loop.startTime;
      for (std::size_t k = loop.firstNote; k < stop; ++k) {
        VoiceNote copy = m_voice.notes[k];
        copy.onsetBeats += shift;
        m_voice.notes.push_back(copy);
      }
      m_time += last ? partialLength - loop.startTime : length;
    }
    return std::nullopt;
  }

  std::optional<TextReadError> command(char c) {
    const int line = m_cursor.line();
    const int column = m_cursor.column();
    if (c >= 'a' && c <= 'g') return note(LetterSemitone[static_cast<std::size_t>(c - 'a')]);
    if (c >= '0' && c <= '9') return m_cursor.errorHere(u"数字の前にコマンドがありません");
    m_cursor.advance();
    switch (c) {
      case 'r':
        return rest();
      case 'l': {
        m_cursor.skipBlanks();
        auto length = explicitLength();
        if (!length) return m_cursor.errorHere(u"「l」の後に音の長さがありません");
        if (auto* error = std::get_if<TextReadError>(&*length)) return *error;
        m_defaultLength = std::get<double>(*length);
        return std::nullopt;
      }
      case 'o': {
        m_cursor.skipBlanks();
        const TextReadError here = m_cursor.errorHere(u"オクターブは o0 から o9 までです");
        const auto value = m_cursor.number();
        if (!value) return m_cursor.errorHere(u"「o」の後にオクターブの数がありません");
        if (*value < LowestOctave || *value > HighestOctave) return here;
        m_octave = *value;
        return std::nullopt;
      }
      case '<':
      case '>': {
        const int octave = m_octave + (c == '>' ? 1 : -1);
        if (octave < LowestOctave || octave > HighestOctave)
          return TextReadError{line, column, u"オクターブが o0 から o9 の外に出ます"};
        m_octave = octave;
        return std::nullopt;
      }
      case 't': {
        m_cursor.skipBlanks();
        const TextReadError here = m_cursor.errorHere(u"テンポは 1 から 999 までです");
        const auto value = m_cursor.number();
        if (!value) return m_cursor.errorHere(u"「t」の後にテンポの数がありません");
        if (*value < 1 || *value > HighestTempo) return here;
        if (!m_tempo) {
          m_tempo = *value;
        } else if (*m_tempo != *value && !m_tempoChangeWarned) {
          warn(line, column, u"途中のテンポの変更は使わず、最初のテンポにしました");
          m_tempoChangeWarned = true;
        }
        return std::nullopt;
      }
      case '&': {
        m_cursor.skipBlanks();
        // "c4&8" in some dialects: the same as "c4^8".
        if (m_cursor.peek() >= '0' && m_cursor.peek() <= '9') return extend(line, column, u"&");
        if (m_last != Last::Note) return TextReadError{line, column, u"「&」の前に音符がありません"};
        m_tieWanted = true;
        m_tieLine = line;
        m_tieColumn = column;
        return std::nullopt;
      }
      case '^':
        return extend(line, column, u"^");
      case '|':  // a bar line
        return std::nullopt;
      case 'p':
        return rest();
      case 'n':
        return noteNumber(line, column);
      case '[':
        if (m_loops.size() >= DeepestLoops) return TextReadError{line, column, u"繰り返しの入れ子が深すぎます"};
        if (m_loops.empty()) {
          m_loopLine = line;
          m_loopColumn = column;
        }
        m_loops.push_back({m_voice.notes.size(), m_time, std::nullopt});
        return std::nullopt;
      case ':':
        if (!m_loops.empty()) {
          m_loops.back().lastPassEnd = std::pair{m_voice.notes.size(), m_time};
          return std::nullopt;
        }
        break;
      case ']':
        return loopEnd(line, column);
      case 'm': {
        // BASIC's MN ML MS MB MF: how notes are held and played, nothing of their pitch or length.
        const char mode = AsciiLower(m_cursor.peek());
        if (mode == 'n' || mode == 'l' || mode == 's' || mode == 'b' || mode == 'f') {
          m_cursor.advance();
          skip(std::u16string(u"M") + static_cast<char16_t>(mode - 'a' + 'A'), line, column);
          return std::nullopt;
        }
        break;
      }
      default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return TextReadError{line, column, u"MML に使えない文字があります"};
    skipArgument();
    skip(std::u16string(1, static_cast<char16_t>(byte)), line, column);
    return std::nullopt;
  }

  // r, and p as BASIC writes it.
  std::optional<TextReadError> rest() {
    auto length = lengthOrDefault();
    if (auto* error = std::get_if<TextReadError>(&length)) return *error;
    if (m_tieWanted) {
      warn(m_tieLine, m_tieColumn, u"「&」の後が休符なので、つなぎませんでした");
      m_tieWanted = false;
    }
    m_time += std::get<double>(length);
    m_last = Last::Rest;
    return std::nullopt;
  }

  // "n60": the note of MIDI number 60 (o4c), for the default length; "n60,8"
  // gives its length.
  std::optional<TextReadError> noteNumber(int line, int column) {
    m_cursor.skipBlanks();
    const TextReadError here = m_cursor.errorHere(u"「n」の音の番号は 0 から 127 までです");
    const auto value = m_cursor.number();
    if (!value) return m_cursor.errorHere(u"「n」の後に音の番号がありません");
    if (*value > 127) return here;
    m_cursor.skipBlanks();
    double beats = m_defaultLength;
    if (m_cursor.peek() == ',') {
      m_cursor.advance();
      m_cursor.skipBlanks();
      auto length = explicitLength();
      if (!length) return m_cursor.errorHere(u"「,」の後に音の長さがありません");
      if (auto* error = std::get_if<TextReadError>(&*length)) return *error;
      beats = std::get<double>(*length);
    } else {
      beats = dotted(beats);
    }
    return addNote(*value, beats, line, column);
  }

  std::optional<TextReadError> note(int semitone) {
    const int line = m_cursor.line();
    const int column = m_cursor.column();
    m_cursor.advance();
    m_cursor.skipBlanks();
    while (true) {
      const char c = m_cursor.peek();
      // A "#" that opens a line is a comment, not this note's sharp.
      if (c == '#' && m_cursor.line() != line) break;
      if (c == '+' || c == '#') {
        ++semitone;
      } else if (c == '-') {
        --semitone;
      } else {
        break;
      }
      m_cursor.advance();
      m_cursor.skipBlanks();
    }
    auto length = lengthOrDefault();
    if (auto* error = std::get_if<TextReadError>(&length)) return *error;
    return addNote(12 * (m_octave + 1) + semitone, std::get<double>(length), line, column);
  }

  std::optional<TextReadError> addNote(int pitch, double beats, int line, int column) {
    if (m_voice.notes.size() >= MostNotes) return TextReadError{line, column, u"音符が多すぎます"};
    if (m_tieWanted && !m_voice.notes.empty()) {
      m_tieWanted = false;
      VoiceNote& before = m_voice.notes.back();
      if (before.midiPitch == pitch) {
        before.durationBeats += beats;
        m_time += beats;
        return std::nullopt;
      }
      warn(line, column, u"「&」の前後で音の高さが違うので、つなぎませんでした");
    }
    m_voice.notes.push_back({pitch, m_time, beats});
    m_time += beats;
    m_last = Last::Note;
    return std::nullopt;
  }

  std::optional<TextReadError> extend(int line, int column, std::u16string_view sign) {
    auto length = lengthOrDefault();
    if (auto* error = std::get_if<TextReadError>(&length)) return *error;
    if (m_last == Last::Nothing)
      return TextReadError{line, column, u"「" + std::u16string(sign) + u"」の前に音符も休符もありません"};
    const double beats = std::get<double>(length);
    if (m_last == Last::Note) m_voice.notes.back().durationBeats += beats;
    m_time += beats;
    return std::nullopt;
  }

  // A length number with its dots, or nothing when no number follows.
  std::optional<std::variant<double, TextReadError>> explicitLength() {
    const TextReadError here = m_cursor.errorHere(u"");
    const auto value = m_cursor.number();
    if (!value) return std::nullopt;
    if (!IsNoteLengthNumber(*value))
      return TextReadError{here.line, here.column,
                           u"音の長さ " + DecimalText(*value) + u" は使えません（1, 2, 4, 8, 16, 32, 64）"};
    return dotted(4.0 / *value);
  }

  std::variant<double, TextReadError> lengthOrDefault() {
    m_cursor.skipBlanks();
    if (auto length = explicitLength()) return *length;
    return dotted(m_defaultLength);
  }

  double dotted(double beats) {
    m_cursor.skipBlanks();
    double added = beats;
    while (m_cursor.peek() == '.') {
      added /= 2;
      beats += added;
      m_cursor.advance();
      m_cursor.skipBlanks();
    }
    return beats;
  }

  // The number of a skipped command ("v12", "@1", "q7", "y10,64"), so its
  // digits are no stray number.
  void skipArgument() {
    m_cursor.skipBlanks();
    if (m_cursor.peek() == '-' || m_cursor.peek() == '+') m_cursor.advance();
    while (true) {
      const char c = m_cursor.peek();
      if ((c >= '0' && c <= '9') || c == ',' || c == '.') {
        m_cursor.advance();
      } else {
        return;
      }
    }
  }

  void warn(int line, int column, std::u16string_view text) {
    m_voice.warnings.push_back(PlaceText(line, column) + std::u16string(text));
  }

  TextCursor m_cursor;
  MelodyVoice m_voice;
  int m_octave = DefaultOctave;
  double m_defaultLength = 1;
  double m_time = 0;
  std::optional<int> m_tempo;
  bool m_tempoChangeWarned = false;
  Last m_last = Last::Nothing;
  bool m_tieWanted = false;
  int m_tieLine = 0;
  int m_tieColumn = 0;
  std::vector<std::pair<std::u16string, FirstSeen>> m_skipped;  // in the order first seen
  std::vector<Loop> m_loops;
  int m_loopLine = 0;
  int m_loopColumn = 0;
  std::vector<MelodyVoice> m_parts;
  std::vector<std::pair<int, int>> m_partStarts;
  CancelCheck m_cancel;
};

}  // namespace

Expected<std::vector<MelodyPart>, TextReadError> ReadMmlParts(std::string_view text, CancelCheck cancel) {
  auto voices = MmlParser(text, cancel).readParts();
  if (!voices) return Unexpected(voices.error());
  std::vector<MelodyPart> parts;
  for (MelodyVoice& voice : *voices) {
    MelodyPart part;
    part.number = static_cast<int>(parts.size()) + 1;
    part.voice = std::move(voice);
    parts.push_back(std::move(part));
  }
  return parts;
}

TextMelodyReading ReadMml(std::string_view text) {
  MmlParser parser(text);
  auto voices = parser.readParts();
  if (!voices) return Unexpected(voices.error());
  std::vector<MelodyVoice>& parts = *voices;
  MelodyVoice first = std::move(parts.front());
  if (parts.size() > 1) {
    const auto [line, column] = parser.partStarts().front();
    first.warnings.push_back(PlaceText(line, column) +
                             u"「;」から後のパートは読みませんでした（最初のパートだけを読みます）");
  }
  return first;
}

}  // namespace tonarik
