// The values of a MusicXML score's text.
#include "musicxml_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text_format.h"

namespace tonarik {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> NumberOf(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Most numbers of a score are small whole numbers (durations, octaves).
  if (!text.empty() && text.size() <= 9 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int whole = 0;
    for (const char c : text) whole = whole * 10 + (c - '0');
    return whole;
  }
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() || !std::isfinite(number) || std::abs(number) > 1e9)
    return std::nullopt;
  return number;
}

std::optional<double> LeadingNumberOf(std::string_view text) {
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos) return std::nullopt;
  return NumberOf(text.substr(digit, text.find_first_not_of("0123456789.", digit) - digit));
}

std::vector<int> EndingNumbers(std::string_view text) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < text.size() && numbers.size() < 64;) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), number);
    if (error == std::errc() && number > 0) numbers.push_back(number);
    i = static_cast<std::size_t>(end - text.data());
  }
  return numbers;
}

void DirectionMarks::addWords(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && words.size() < LongestValue) words += AsciiLower(c);
}

void DirectionMarks::applyTo(MeasureMarks& marks) const {
  const auto said = [&](std::string_view what) { return words.find(what) != std::string::npos; };
  const bool toCodaHere = toCoda || said("tocoda");
  const bool dalSegnoHere = dalSegno || said("d.s.") || said("dalsegno");
  const bool daCapoHere = daCapo || said("d.c.") || said("dacapo");
  marks.toCoda |= toCodaHere;
  marks.dalSegno |= dalSegnoHere;
  marks.daCapo |= daCapoHere;
  if ((daCapoHere || dalSegnoHere) && !words.empty()) {
    marks.until = said("alfine") ? JumpUntil::Fine : said("alcoda") ? JumpUntil::Coda : JumpUntil::End;
  }
  marks.fine |= fine || words == "fine";
  marks.coda |= !toCodaHere && (coda || words == "coda");
  marks.segno |= !dalSegnoHere && (segno || words == "segno");
}

}  // namespace tonarik
