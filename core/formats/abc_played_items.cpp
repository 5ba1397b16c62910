// An ABC tune's notes in the order they are played.
#include "abc_played_items.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "abc_text.h"

namespace tonarik {
namespace {

constexpr std::size_t LongestPartOrder = 4096;

// "AABB", "A2B", "(AB)2C", "((AB)2C)2", dots and blanks between them: the
// parts letter by letter, groups and counts played out with a stack of the
// open groups (no recursion), at most LongestPartOrder letters.
std::vector<char> PartOrderOf(std::string_view text) {
  std::vector<std::vector<char>> open(1);
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i++];
    if (c == '(') {
      if (open.size() < 64) open.emplace_back();
      continue;
    }
    std::vector<char> group;
    if (c == ')' && open.size() > 1) {
      group = std::move(open.back());
      open.pop_back();
    } else if (c >= 'A' && c <= 'Z') {
      group.push_back(c);
    } else {
      continue;
    }
    const int times = std::clamp(AbcDigitsAt(text, i).value_or(1), 1, 100);
    std::vector<char>& into = open.back();
    for (int t = 0; t < times && into.size() + group.size() <= LongestPartOrder; ++t)
      into.insert(into.end(), group.begin(), group.end());
  }
  while (open.size() > 1) {
    std::vector<char> group = std::move(open.back());
    open.pop_back();
    open.back().insert(open.back().end(), group.begin(), group.end());
  }
  if (open.front().size() > LongestPartOrder) open.front().resize(LongestPartOrder);
  return std::move(open.front());
}

}  // namespace

bool AbcPlayedItems::add(const AbcItem& item) {
  if (m_items.size() >= MostAbcItems) return false;
  m_items.push_back(item);
  return true;
}

void AbcPlayedItems::openRepeat() {
  m_repeatStart = m_items.size();
  m_inFirstEnding = false;
  m_laterEnding = false;
}

void AbcPlayedItems::ending(int number) {
  if (number == 1) {
    m_firstEnding = m_items.size();
    m_inFirstEnding = true;
  } else {
    m_laterEnding = true;
  }
}

bool AbcPlayedItems::closeRepeat() {
  // A ":|" that closes a second ending, as some files write, repeats nothing.
  if (m_laterEnding) {
    m_laterEnding = false;
    m_repeatStart = m_items.size();
    return true;
  }
  const std::size_t end = m_inFirstEnding ? m_firstEnding : m_items.size();
  const std::size_t start = std::min(m_repeatStart, end);
  const bool fits = m_items.size() + (end - start) <= MostAbcItems;
  if (fits) {
    m_items.reserve(m_items.size() + (end - start));
    for (std::size_t k = start; k < end; ++k) m_items.push_back(m_items[k]);
  }
  m_repeatStart = m_items.size();
  m_inFirstEnding = false;
  return fits;
}

void AbcPlayedItems::setPartOrder(std::string_view order) { m_order = PartOrderOf(order); }

void AbcPlayedItems::startPart(std::string_view label) {
  label = AbcTrimmed(label);
  if (label.empty() || label[0] < 'A' || label[0] > 'Z') return;
  if (!m_parts.empty()) m_parts.back().end = m_items.size();
  // A repeat open before it closes in it, as abc2midi plays "P:B" then "::".
  m_parts.push_back({label[0], m_items.size(), m_items.size()});
}

AbcPlayedItems::Played AbcPlayedItems::played() && {
  if (m_parts.empty()) return {std::move(m_items), false};
  m_parts.back().end = m_items.size();
  if (m_order.empty()) return {std::move(m_items), false};
  // The music before the first part, then the parts in the order asked; a
  // part written twice plays as its last writing.
  std::array<const Part*, 26> byLabel{};
  for (const Part& part : m_parts) byLabel[static_cast<std::size_t>(part.label - 'A')] = &part;
  Played played;
  played.items.assign(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_parts.front().first));
  for (const char label : m_order) {
    const Part* part = byLabel[static_cast<std::size_t>(label - 'A')];
    if (part == nullptr) continue;
    if (played.items.size() + (part->end - part->first) > MostAbcItems) {
      played.cut = true;
      break;
    }
    played.items.insert(played.items.end(), m_items.begin() + static_cast<std::ptrdiff_t>(part->first),
                        m_items.begin() + static_cast<std::ptrdiff_t>(part->end));
  }
  return played;
}

}  // namespace tonarik
