// The order a score's measures are played in.
#include "score_repeats.h"

#include <algorithm>
#include <optional>

namespace tonarik {
namespace {

// One ending: its measures and its numbers, and the last number of the
// endings that follow each other with it (the pass that ends the repeat).
struct Ending {
  std::size_t first = 0;
  std::size_t last = 0;
  const std::vector<int>* numbers = nullptr;
  int groupLast = 0;

  bool holds(int pass) const { return std::find(numbers->begin(), numbers->end(), pass) != numbers->end(); }
};

// The endings by their first measure; an ending without a measure that
// ends it is that one measure.
std::vector<Ending> EndingsOf(const std::vector<MeasureMarks>& marks) {
  std::vector<Ending> endings;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].ending.empty()) continue;
    Ending ending{i, i, &marks[i].ending, 0};
    for (std::size_t j = i; j < marks.size() && (j == i || marks[j].ending.empty()); ++j)
      if (marks[j].endingEnd) {
        ending.last = j;
        break;
      }
    endings.push_back(ending);
  }
  // Endings in one group follow each other without a measure between.
  for (std::size_t i = endings.size(); i-- > 0;) {
    const int own = *std::max_element(endings[i].numbers->begin(), endings[i].numbers->end());
    const bool followed = i + 1 < endings.size() && endings[i + 1].first == endings[i].last + 1;
    endings[i].groupLast = followed ? std::max(own, endings[i + 1].groupLast) : own;
  }
  return endings;
}

std::optional<std::size_t> Find(const std::vector<MeasureMarks>& marks, bool MeasureMarks::*mark, std::size_t from,
                                std::size_t to) {
  for (std::size_t i = from; i < to && i < marks.size(); ++i)
    if (marks[i].*mark) return i;
  return std::nullopt;
}

// Where a D.S. goes: the last segno before it, else the first anywhere,
// else the start.
std::size_t SegnoFor(const std::vector<MeasureMarks>& marks, std::size_t at) {
  for (std::size_t i = at + 1; i-- > 0;)
    if (marks[i].segno) return i;
  return Find(marks, &MeasureMarks::segno, 0, marks.size()).value_or(0);
}

// Where a To Coda goes: the first coda after it, else the first anywhere.
std::optional<std::size_t> CodaFor(const std::vector<MeasureMarks>& marks, std::size_t at) {
  if (const auto after = Find(marks, &MeasureMarks::coda, at + 1, marks.size())) return after;
  return Find(marks, &MeasureMarks::coda, 0, at + 1);
}

// The walk through the measures, one measure a step.
class Performance {
 public:
  explicit Performance(const std::vector<MeasureMarks>& marks)
      : m_marks(marks), m_endings(EndingsOf(marks)), m_endingFrom(marks.size(), m_endings.size()),
        m_endingTo(marks.size(), m_endings.size()), m_timesBack(marks.size(), 0) {
    for (std::size_t e = 0; e < m_endings.size(); ++e) {
      m_endingFrom[m_endings[e].first] = e;
      m_endingTo[m_endings[e].last] = e;
    }
  }

  std::vector<std::size_t> play(std::size_t largest) {
    std::vector<std::size_t> order;
    std::size_t i = 0;
    while (i < m_marks.size() && order.size() < largest) {
      if (const auto past = skippedEnding(i)) {
        i = *past;
        continue;
      }
      order.push_back(i);
      const auto next = nextAfter(i);
      if (!next) break;
      i = *next;
    }
    return order;
  }

 private:
  // The measure after the ending that starts at `i` and is not played on
  // this pass, or nothing when `i` is played.
  std::optional<std::size_t> skippedEnding(std::size_t i) {
    const MeasureMarks& marks = m_marks[i];
    if (marks.repeatStart && !m_cameBack) {
      m_sectionStart = i;
      m_pass = 1;
    }
    m_cameBack = false;
    if (m_endingFrom[i] == m_endings.size()) return std::nullopt;
    const Ending& ending = m_endings[m_endingFrom[i]];
    if (ending.holds(m_jumped ? ending.groupLast : m_pass)) return std::nullopt;
    return ending.last + 1;
  }

  // The measure played after `i`, or nothing at the end of the piece.
  std::optional<std::size_t> nextAfter(std::size_t i) {
    const MeasureMarks& marks = m_marks[i];
    if (m_jumped && marks.fine && (m_until == JumpUntil::Unsaid || m_until == JumpUntil::Fine)) return std::nullopt;
    if (m_jumped && marks.toCoda && !m_wentToCoda && (m_until == JumpUntil::Unsaid || m_until == JumpUntil::Coda))
      if (const auto coda = CodaFor(m_marks, i)) {
        m_wentToCoda = true;
        return *coda;
      }
    if (marks.repeatEnd > 0 && !m_jumped) {
      if (m_timesBack[i] + 1 < marks.repeatEnd) {
        m_pass = ++m_timesBack[i] + 1;
        m_cameBack = true;
        return m_sectionStart;
      }
      m_pass = 1;
    } else if (const Ending* ending = endingEndingAt(i); ending && ending->holds(ending->groupLast)) {
      m_pass = 1;
    }
    if (!m_jumped && (marks.daCapo || marks.dalSegno) && leadsSomewhere(marks.until)) {
      m_jumped = true;
      m_until = marks.until;
      return marks.daCapo ? 0 : SegnoFor(m_marks, i);
    }
    return i + 1;
  }

  // A score editor takes a jump "al Fine" only to a Fine, "al Coda" only to a coda.
  bool leadsSomewhere(JumpUntil until) const {
    if (until == JumpUntil::Fine) return Find(m_marks, &MeasureMarks::fine, 0, m_marks.size()).has_value();
    if (until == JumpUntil::Coda) return Find(m_marks, &MeasureMarks::coda, 0, m_marks.size()).has_value();
    return true;
  }

  const Ending* endingEndingAt(std::size_t i) const {
    return m_endingTo[i] == m_endings.size() ? nullptr : &m_endings[m_endingTo[i]];
  }

  const std::vector<MeasureMarks>& m_marks;
  std::vector<Ending> m_endings;
  std::vector<std::size_t> m_endingFrom;  // the ending a measure starts, or the count of endings
  std::vector<std::size_t> m_endingTo;    // the ending a measure ends
  std::vector<int> m_timesBack;           // how often a repeat's end went back
  std::size_t m_sectionStart = 0;         // the last |: passed, else the start
  int m_pass = 1;
  bool m_cameBack = false;  // the step went back to the section's start
  bool m_jumped = false;    // a D.C. or D.S. was taken
  bool m_wentToCoda = false;
  JumpUntil m_until = JumpUntil::Unsaid;  // of the jump taken
};

}  // namespace

std::vector<std::size_t> PlayedMeasures(const std::vector<MeasureMarks>& marks, std::size_t largest) {
  return Performance(marks).play(largest);
}

}  // namespace tonarik
