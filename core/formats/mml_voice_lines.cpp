// Telling MML voices written on consecutive lines, and which line is whose.
#include "mml_voice_lines.h"

#include <cstddef>
#include <string>

namespace tonarik {
namespace {

enum class LineKind { Blank, Comment, Commands };

struct TextLine {
  std::string_view text;
  LineKind kind = LineKind::Blank;
};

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

// The lines as the text cursor counts them: LF, CR LF and CR each end one.
std::vector<TextLine> LinesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<TextLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    const std::string_view line = text.substr(start, i - start);
    lines.push_back({line, KindOf(line)});
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

bool SetsItsVoice(std::string_view line) {
  const std::string_view start = WithoutLeadingBlanks(line);
  const char c = start.empty() ? '\0' : static_cast<char>(start.front() | 0x20);
  return c == 'o' || c == 't' || c == 'l';
}

}  // namespace

std::vector<int> MmlVoiceOfLines(std::string_view text) {
  if (text.find("/*") != std::string_view::npos) return {};
  const std::vector<TextLine> lines = LinesOf(text);
  std::vector<int> voices(lines.size() + 1, -1);
  std::size_t blocks = 0;
  int voicesPerBlock = 0;
  int inBlock = 0;  // command lines of the block at hand
  bool firstBlockSets = true;
  const auto endBlock = [&] {
    if (inBlock == 0) return true;
    ++blocks;
    if (blocks == 1) voicesPerBlock = inBlock;
    const bool same = inBlock == voicesPerBlock;
    inBlock = 0;
    return same;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    if (line.kind == LineKind::Blank) {
      if (!endBlock()) return {};
      continue;
    }
    if (line.kind == LineKind::Comment) continue;
    if (line.text.find(';') != std::string_view::npos) return {};
    if (blocks == 0) firstBlockSets = firstBlockSets && SetsItsVoice(line.text);
    voices[i + 1] = inBlock++;
  }
  if (!endBlock() || blocks < 2 || voicesPerBlock < 2 || !firstBlockSets) return {};
  return voices;
}

}  // namespace tonarik
