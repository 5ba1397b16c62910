// Telling MML voices written on consecutive lines, and which line is whose.
#include "mml_voice_lines.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonarik {
namespace {

enum class LineKind { Blank, Comment, Commands };

std::string_view WithoutLeadingBlanks(std::string_view line) {
  while (!line.empty()) {
    if (line.front() == ' ' || line.front() == '\t' || line.front() == '\f' || line.front() == '\v') {
      line.remove_prefix(1);
    } else if (line.substr(0, 3) == "\xE3\x80\x80") {  // U+3000
      line.remove_prefix(3);
    } else {
      break;
    }
  }
  return line;
}

LineKind KindOf(std::string_view line) {
  const std::string_view start = WithoutLeadingBlanks(line);
  if (start.empty()) return LineKind::Blank;
  if (start.front() == '#' || start.substr(0, 2) == "//") return LineKind::Comment;
  return LineKind::Commands;
}

// Calls `each(kind, line)` for every line as the text cursor counts them:
// LF, CR LF and CR each end one. Nothing is kept, so a text of millions of
// empty lines costs no memory here.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    const std::string_view line = text.substr(start, i - start);
    each(KindOf(line), line);
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
}

bool SetsItsVoice(std::string_view line) {
  const std::string_view start = WithoutLeadingBlanks(line);
  const char c = start.empty() ? '\0' : static_cast<char>(start.front() | 0x20);
  return c == 'o' || c == 't' || c == 'l';
}

// Whether the text is of the form, and how many lines it has.
struct FormCheck {
  bool voicesOnLines = false;
  std::size_t lines = 0;
};

FormCheck CheckForm(std::string_view text, std::size_t mostVoices) {
  FormCheck check;
  bool fits = text.find("/*") == std::string_view::npos;
  std::size_t blocks = 0;
  std::size_t voicesPerBlock = 0;
  std::size_t inBlock = 0;  // command lines of the block at hand
  const auto endBlock = [&] {
    if (inBlock == 0) return;
    if (++blocks == 1) voicesPerBlock = inBlock;
    fits = fits && inBlock == voicesPerBlock;
    inBlock = 0;
  };
  ForEachLine(text, [&](LineKind kind, std::string_view line) {
    ++check.lines;
    if (!fits || kind == LineKind::Comment) return;
    if (kind == LineKind::Blank) return endBlock();
    fits = line.find(';') == std::string_view::npos && (blocks > 0 || SetsItsVoice(line));
    ++inBlock;
  });
  endBlock();
  check.voicesOnLines = fits && blocks >= 2 && voicesPerBlock >= 2 && voicesPerBlock <= mostVoices;
  return check;
}

}  // namespace

std::vector<std::int16_t> MmlVoiceOfLines(std::string_view text, std::size_t mostVoices) {
  const FormCheck check = CheckForm(text, mostVoices);
  if (!check.voicesOnLines) return {};
  std::vector<std::int16_t> voices;
  voices.reserve(check.lines + 1);
  voices.push_back(-1);  // lines count from 1
  std::int16_t inBlock = 0;
  ForEachLine(text, [&](LineKind kind, std::string_view) {
    if (kind == LineKind::Blank) inBlock = 0;
    voices.push_back(kind == LineKind::Commands ? inBlock++ : std::int16_t{-1});
  });
  return voices;
}

}  // namespace tonarik
