// The pieces of an ABC text.
#include "abc_text.h"

namespace tonarik {

std::string_view AbcTrimmed(std::string_view text) {
  while (!text.empty() && IsAbcBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAbcBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsAbcFieldLine(std::string_view line) {
  return line.size() >= 2 && line[1] == ':' &&
         ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

std::string_view WithoutAbcComment(std::string_view line) {
  const std::size_t percent = line.find('%');
  return percent == std::string_view::npos ? line : line.substr(0, percent);
}

bool IsBlankAbcLine(std::string_view line) { return AbcTrimmed(line).empty(); }

std::optional<int> AbcDigitsAt(std::string_view text, std::size_t& i) {
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

std::optional<double> AbcFractionOf(std::string_view text) {
  text = AbcTrimmed(text);
  if (text == "C") return 1.0;
  if (text == "C|") return 1.0;
  std::size_t i = 0;
  const auto numerator = AbcDigitsAt(text, i);
  if (!numerator) return std::nullopt;
  if (i >= text.size() || text[i] != '/') return static_cast<double>(*numerator);
  ++i;
  const auto denominator = AbcDigitsAt(text, i);
  if (!denominator || *denominator == 0) return std::nullopt;
  return static_cast<double>(*numerator) / *denominator;
}

std::vector<AbcLine> AbcLinesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<AbcLine> lines;
  // Room for every line at once (a carriage return alone ends one too), so
  // a large book's list does not grow step by step.
  std::size_t ends = 1;
  for (const char c : text) ends += c == '\n' || c == '\r';
  lines.reserve(ends);
  int number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back({text.substr(0, end), number++});
    if (end == std::string_view::npos) break;
    const std::size_t next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

int AbcColumnOf(std::string_view line, std::size_t index) {
  int column = 1;
  for (std::size_t i = 0; i < index && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

}  // namespace tonarik
