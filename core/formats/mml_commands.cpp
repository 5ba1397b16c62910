// The commands of one MML part: notes, rests, lengths, octaves, loops.
#include <algorithm>
#include <array>

#include "decimal_text.h"
#include "melody_fitting.h"
#include "mml_parser.h"
#include "text_format.h"

namespace tonarik {
namespace {

constexpr int LowestOctave = 0;
constexpr int HighestOctave = 9;
constexpr int HighestTempo = 999;
constexpr std::size_t DeepestLoops = 64;
constexpr int MostLoopPasses = 999;

// Semitones above C of the note letters a-g.
constexpr std::array<int, 7> LetterSemitone = {9, 11, 0, 2, 4, 5, 7};

}  // namespace

std::optional<TextReadError> MmlParser::command(char c) {
  const int line = m_cursor.line();
  const int column = m_cursor.column();
  if (c >= 'a' && c <= 'g') return note(LetterSemitone[static_cast<std::size_t>(c - 'a')]);
  if (c >= '0' && c <= '9') return m_cursor.errorHere(u"数字の前にコマンドがありません");
  m_cursor.advance();
  switch (c) {
    case 'r':
    case 'p':  // as BASIC writes a rest
      return rest();
    case 'l':
      return lengthCommand();
    case 'o':
    case '<':
    case '>':
      return octaveCommand(c, line, column);
    case 't':
      return tempoCommand(line, column);
    case '&':
      return tieCommand(line, column);
    case '^':
      return extend(line, column, u"^");
    case '|':  // a bar line
      return std::nullopt;
    case 'n':
      return noteNumber(line, column);
    case '[':
    case ']':
      return loopCommand(c, line, column);
    case ':':
      if (part().loops.empty()) break;
      part().loops.back().lastPassEnd = std::pair{part().voice.notes.size(), part().time};
      return std::nullopt;
    case 'm':
      if (playModeCommand(line, column)) return std::nullopt;
      break;
    default:
      break;
  }
  return otherCommand(c, line, column);
}

std::optional<TextReadError> MmlParser::lengthCommand() {
  m_cursor.skipBlanks();
  auto length = explicitLength();
  if (!length) return m_cursor.errorHere(u"「l」の後に音の長さがありません");
  if (auto* error = std::get_if<TextReadError>(&*length)) return *error;
  part().defaultLength = std::get<double>(*length);
  return std::nullopt;
}

// "o4", or "<" and ">" one octave down and up.
std::optional<TextReadError> MmlParser::octaveCommand(char c, int line, int column) {
  if (c != 'o') {
    const int octave = part().octave + (c == '>' ? 1 : -1);
    if (octave < LowestOctave || octave > HighestOctave)
      return TextReadError{line, column, u"オクターブが o0 から o9 の外に出ます"};
    part().octave = octave;
    return std::nullopt;
  }
  m_cursor.skipBlanks();
  const TextReadError here = m_cursor.errorHere(u"オクターブは o0 から o9 までです");
  const auto value = m_cursor.number();
  if (!value) return m_cursor.errorHere(u"「o」の後にオクターブの数がありません");
  if (*value < LowestOctave || *value > HighestOctave) return here;
  part().octave = *value;
  return std::nullopt;
}

std::optional<TextReadError> MmlParser::tempoCommand(int line, int column) {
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

std::optional<TextReadError> MmlParser::tieCommand(int line, int column) {
  m_cursor.skipBlanks();
  // "c4&8" in some dialects: the same as "c4^8".
  if (m_cursor.peek() >= '0' && m_cursor.peek() <= '9') return extend(line, column, u"&");
  if (part().last != MmlLast::Note) return TextReadError{line, column, u"「&」の前に音符がありません"};
  part().tieWanted = true;
  part().tieLine = line;
  part().tieColumn = column;
  return std::nullopt;
}

std::optional<TextReadError> MmlParser::loopCommand(char c, int line, int column) {
  if (c == ']') return loopEnd(line, column);
  if (part().loops.size() >= DeepestLoops) return TextReadError{line, column, u"繰り返しの入れ子が深すぎます"};
  if (part().loops.empty()) {
    part().loopLine = line;
    part().loopColumn = column;
  }
  part().loops.push_back({part().voice.notes.size(), part().time, std::nullopt});
  return std::nullopt;
}

// BASIC's MN ML MS MB MF: how notes are held and played, nothing of their
// pitch or length. Whether the "m" was one.
bool MmlParser::playModeCommand(int line, int column) {
  const char mode = AsciiLower(m_cursor.peek());
  if (mode != 'n' && mode != 'l' && mode != 's' && mode != 'b' && mode != 'f') return false;
  m_cursor.advance();
  skip(std::u16string(u"M") + static_cast<char16_t>(mode - 'a' + 'A'), line, column);
  return true;
}

// Any other command is skipped with its number; a character no MML has is an error.
std::optional<TextReadError> MmlParser::otherCommand(char c, int line, int column) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7F) return TextReadError{line, column, u"MML に使えない文字があります"};
  skipArgument();
  skip(std::u16string(1, static_cast<char16_t>(byte)), line, column);
  return std::nullopt;
}

// "]n": the notes since "[" n times in all (twice without a number).
std::optional<TextReadError> MmlParser::loopEnd(int line, int column) {
  m_cursor.skipBlanks();
  const int count = std::clamp(m_cursor.number().value_or(2), 1, MostLoopPasses);
  if (part().loops.empty()) {
    warn(line, column, u"「]」の前に「[」がないので、読み飛ばしました");
    return std::nullopt;
  }
  const MmlLoop loop = part().loops.back();
  part().loops.pop_back();
  const std::size_t end = part().voice.notes.size();
  const double length = part().time - loop.startTime;
  const auto [partialNotes, partialLength] = loop.lastPassEnd.value_or(std::pair{end, part().time});
  if (count == 1) {
    // A single pass that ends at ":" takes back what followed, ties and all.
    if (partialNotes < end) {
      m_noteCount -= end - partialNotes;
      part().voice.notes.resize(partialNotes);
      part().last = MmlLast::Nothing;
      part().tieWanted = false;
    }
    part().time = partialLength;
    return std::nullopt;
  }
  for (int pass = 1; pass < count; ++pass) {
    const bool last = pass == count - 1;
    const std::size_t stop = last ? partialNotes : end;
    if (m_noteCount + (stop - loop.firstNote) > MostMmlNotes || part().time + length > LongestMelodyBeats) {
      warn(line, column, u"繰り返しが長すぎるので、途中までにしました");
      break;
    }
    const double shift = part().time - loop.startTime;
    for (std::size_t k = loop.firstNote; k < stop; ++k) {
      VoiceNote copy = part().voice.notes[k];
      copy.onsetBeats += shift;
      part().voice.notes.push_back(copy);
      ++m_noteCount;
    }
    part().time += last ? partialLength - loop.startTime : length;
  }
  return std::nullopt;
}

// r, and p as BASIC writes it.
std::optional<TextReadError> MmlParser::rest() {
  auto length = lengthOrDefault();
  if (auto* error = std::get_if<TextReadError>(&length)) return *error;
  if (part().tieWanted) {
    warn(part().tieLine, part().tieColumn, u"「&」の後が休符なので、つなぎませんでした");
    part().tieWanted = false;
  }
  part().time += std::get<double>(length);
  part().last = MmlLast::Rest;
  return std::nullopt;
}

// "n60": the note of MIDI number 60 (o4c), for the default length; "n60,8"
// gives its length.
std::optional<TextReadError> MmlParser::noteNumber(int line, int column) {
  m_cursor.skipBlanks();
  const TextReadError here = m_cursor.errorHere(u"「n」の音の番号は 0 から 127 までです");
  const auto value = m_cursor.number();
  if (!value) return m_cursor.errorHere(u"「n」の後に音の番号がありません");
  if (*value > 127) return here;
  m_cursor.skipBlanks();
  double beats = part().defaultLength;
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

std::optional<TextReadError> MmlParser::note(int semitone) {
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
  return addNote(12 * (part().octave + 1) + semitone, std::get<double>(length), line, column);
}

std::optional<TextReadError> MmlParser::addNote(int pitch, double beats, int line, int column) {
  if (m_noteCount >= MostMmlNotes) return TextReadError{line, column, u"音符が多すぎます"};
  if (part().tieWanted && !part().voice.notes.empty()) {
    part().tieWanted = false;
    VoiceNote& before = part().voice.notes.back();
    if (before.midiPitch == pitch) {
      before.durationBeats += beats;
      part().time += beats;
      return std::nullopt;
    }
    warn(line, column, u"「&」の前後で音の高さが違うので、つなぎませんでした");
  }
  part().voice.notes.push_back({pitch, part().time, beats});
  ++m_noteCount;
  part().time += beats;
  part().last = MmlLast::Note;
  return std::nullopt;
}

std::optional<TextReadError> MmlParser::extend(int line, int column, std::u16string_view sign) {
  auto length = lengthOrDefault();
  if (auto* error = std::get_if<TextReadError>(&length)) return *error;
  if (part().last == MmlLast::Nothing)
    return TextReadError{line, column, u"「" + std::u16string(sign) + u"」の前に音符も休符もありません"};
  const double beats = std::get<double>(length);
  if (part().last == MmlLast::Note) part().voice.notes.back().durationBeats += beats;
  part().time += beats;
  return std::nullopt;
}

// A length number with its dots, or nothing when no number follows.
std::optional<std::variant<double, TextReadError>> MmlParser::explicitLength() {
  const TextReadError here = m_cursor.errorHere(u"");
  const auto value = m_cursor.number();
  if (!value) return std::nullopt;
  if (!IsNoteLengthNumber(*value))
    return TextReadError{here.line, here.column,
                         u"音の長さ " + DecimalText(*value) + u" は使えません（1, 2, 4, 8, 16, 32, 64）"};
  return dotted(4.0 / *value);
}

std::variant<double, TextReadError> MmlParser::lengthOrDefault() {
  m_cursor.skipBlanks();
  if (auto length = explicitLength()) return *length;
  return dotted(part().defaultLength);
}

double MmlParser::dotted(double beats) {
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
void MmlParser::skipArgument() {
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

}  // namespace tonarik
