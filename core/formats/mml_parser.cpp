// The MML text into parts: comments, parts after ";", and voices written on
// consecutive lines.
#include "mml_parser.h"

#include "decimal_text.h"
#include "mml_voice_lines.h"
#include "text_format.h"

namespace tonarik {
namespace {

constexpr double DefaultTempo = 120;

}  // namespace

MmlParser::MmlParser(std::string_view text, CancelCheck cancel)
    : m_cursor(text), m_parts(1), m_voiceOfLine(MmlVoiceOfLines(text, MostMmlParts)), m_cancel(cancel) {}

Expected<std::vector<MelodyVoice>, TextReadError> MmlParser::readParts() {
  int lastLine = 0;
  while (true) {
    m_cancel.step();
    m_cursor.skipBlanks();
    if (m_cursor.atEnd()) break;
    const bool lineStart = m_cursor.line() != lastLine;
    lastLine = m_cursor.line();
    if (comment(lineStart)) continue;
    toPartOfLine();
    const char c = AsciiLower(m_cursor.peek());
    if (c == ';') {
      if (m_parts.size() == MostMmlParts) {
        m_partsCut = true;
        m_partStarts.push_back({m_cursor.line(), m_cursor.column()});
        break;
      }
      m_partStarts.push_back({m_cursor.line(), m_cursor.column()});
      m_cursor.advance();
      m_parts.emplace_back();
      m_current = m_parts.size() - 1;
      continue;
    }
    std::optional<TextReadError> error = command(c);
    if (error) return Unexpected(*error);
  }
  std::vector<MelodyVoice> voices;
  voices.reserve(m_parts.size());
  for (MmlPartState& state : m_parts) {
    endPart(state);
    voices.push_back(std::move(state.voice));
  }
  // Parts a trailing ";" leaves empty are no parts.
  while (voices.size() > 1 && voices.back().notes.empty() && voices.back().warnings.empty()) voices.pop_back();
  for (MelodyVoice& voice : voices) {
    voice.tempoBpm = m_tempo.value_or(DefaultTempo);
    if (m_partsCut)
      voice.warnings.push_back(PlaceText(m_partStarts.back().first, m_partStarts.back().second) + u"パートが " +
                               DecimalText(static_cast<long long>(MostMmlParts)) +
                               u" を超えるので、その後は読みませんでした");
  }
  return voices;
}

// The voices on consecutive lines: each line goes on its own voice, with
// that voice's octave, length and time, block after block.
void MmlParser::toPartOfLine() {
  if (m_voiceOfLine.empty() || m_cursor.line() == m_lineOfPart) return;
  m_lineOfPart = m_cursor.line();
  const auto line = static_cast<std::size_t>(m_lineOfPart);
  if (line >= m_voiceOfLine.size() || m_voiceOfLine[line] < 0) return;
  m_current = static_cast<std::size_t>(m_voiceOfLine[line]);
  if (m_current >= m_parts.size()) m_parts.resize(m_current + 1);
}

// "#…" or "//…" at the start of a line (after blanks), "/* … */" anywhere.
bool MmlParser::comment(bool lineStart) {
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
    toPartOfLine();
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

void MmlParser::skipLine() {
  const int line = m_cursor.line();
  while (!m_cursor.atEnd() && m_cursor.line() == line) m_cursor.advance();
}

// The part's warnings of what it left open or skipped, and its end.
void MmlParser::endPart(MmlPartState& state) {
  std::vector<std::u16string>& warnings = state.voice.warnings;
  if (state.tieWanted)
    warnings.push_back(PlaceText(state.tieLine, state.tieColumn) + u"「&」の後に音符がないので、つなぎませんでした");
  if (!state.loops.empty())
    warnings.push_back(PlaceText(state.loopLine, state.loopColumn) +
                       u"「[」の繰り返しが閉じていないので、一度だけにしました");
  for (const auto& [name, seen] : state.skipped) {
    std::u16string text = PlaceText(seen.line, seen.column) + u"コマンド「" + name + u"」を読み飛ばしました";
    if (seen.count > 1) text += u"（全部で " + DecimalText(seen.count) + u" 回）";
    warnings.push_back(std::move(text));
    state.voice.skippedCommands += seen.count;
  }
  state.voice.endBeats = state.time;
}

void MmlParser::skip(std::u16string name, int line, int column) {
  for (auto& [known, seen] : part().skipped)
    if (known == name) {
      ++seen.count;
      return;
    }
  part().skipped.push_back({std::move(name), {line, column, 1}});
}

void MmlParser::warn(int line, int column, std::u16string_view text) {
  part().voice.warnings.push_back(PlaceText(line, column) + std::u16string(text));
}

}  // namespace tonarik
