// Rewriting entries of a read code in the code text, press by press, keeping the text around them.
#include "entry_rewrite.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "entry_composer.h"

namespace tonarik {
namespace {

constexpr char16_t Arrow = u'→';
constexpr char16_t IdeographicSpace = u'\u3000';
constexpr std::u16string_view Separator = u"→　　";
constexpr std::u16string_view SpacePair = u"　　";
constexpr std::size_t SpacePairLength = 2;

// A slice of the text, by position. `betweenEntries`: it lay between two
// entries, so an arrow in it served that join.
struct Slice {
  std::size_t first = 0;
  std::size_t end = 0;
  bool betweenEntries = false;
};

// Builds the replacement piece by piece. Where two pieces meet that were
// not side by side in the text, and neither brings a blank, a pair of
// spaces goes between: the reader would otherwise take the second as part
// of the first ("1×2" and "3" glued read as a count of 23).
class Splicer {
 public:
  Splicer(std::u16string_view text, std::size_t start) : m_text(text), m_lastEnd(start) {
    if (start > 0) m_last = text[start - 1];
  }
  // Pieces of `text` put after `lead`, which stood nowhere in the text.
  Splicer(std::u16string_view text, std::u16string_view lead) : m_text(text), m_out(lead) {
    if (!lead.empty()) m_last = lead.back();
  }

  const std::u16string& output() const { return m_out; }

  void copy(Slice slice) { emit(m_text.substr(slice.first, slice.end - slice.first), slice.first); }
  void write(std::u16string_view piece) { emit(piece, std::nullopt); }

  // The replacement, ready to go before the text from `end` on.
  std::u16string finish(std::size_t end) {
    if (end < m_text.size()) joinTo(m_text[end], end);
    return std::move(m_out);
  }

 private:
  void emit(std::u16string_view piece, std::optional<std::size_t> at) {
    if (piece.empty()) return;
    joinTo(piece.front(), at);
    m_out += piece;
    m_last = piece.back();
    m_lastEnd = at ? std::optional(*at + piece.size()) : std::nullopt;
  }

  void joinTo(char16_t next, std::optional<std::size_t> at) {
    const bool sideBySide = at && m_lastEnd && *at == *m_lastEnd;
    if (!sideBySide && m_last && !IsCodeBlank(*m_last) && !IsCodeBlank(next)) {
      m_out += SpacePair;
      m_last = SpacePair.back();
    }
  }

  std::u16string_view m_text;
  std::u16string m_out;
  std::optional<char16_t> m_last;
  std::optional<std::size_t> m_lastEnd;
};

// The pitch on the side of a join where no entry stands.
constexpr int NoEntry = -1;

// One side of a join: the pitch of the entry there and whether a length
// token after it would still be read as its length (it has none).
struct Side {
  std::int16_t pitch = 0;
  bool lengthOpen = false;
};

Side SideOf(const CodeNote& note) { return {note.pitchIndex, note.lengthIndex == 0}; }

// A piece of a join: a slice of the text, or the separator.
struct JoinPiece {
  Slice slice;
  bool separator = false;
};

class Rewriter {
 public:
  Rewriter(std::u16string_view text, std::span<const CodeEntry> entries) : m_text(text), m_entries(entries) {}

  // The text between entry `index` - 1 and entry `index`, without the
  // spaces the composer writes after every entry (they go with their entry).
  Slice gapBefore(std::size_t index) const {
    const std::size_t end = index < m_entries.size() ? m_entries[index].range.first : m_text.size();
    if (index == 0) return {0, end};
    std::size_t first = m_entries[index - 1].range.last + 1;
    for (std::size_t k = 0; k < SpacePairLength && first < end && m_text[first] == IdeographicSpace; ++k) ++first;
    return {first, end, index < m_entries.size()};
  }

  // A join's text with its arrows as the pitches on both sides need: one
  // where they are equal, none where they differ. With no entry on one side
  // the text keeps its arrows unless they served a join of entries that the
  // edit took away: before the first entry and after the last, an arrow was
  // written by hand.
  void join(Splicer& out, std::initializer_list<Slice> slices, std::optional<Side> before, int after) const {
    const bool bothSides = before && after != NoEntry;
    const bool repeat = bothSides && before->pitch == after;
    // The arrow kept is the one nearest the entry after it, as the
    // composer writes it.
    std::optional<std::size_t> kept;
    if (repeat)
      for (const Slice& slice : slices)
        for (std::size_t p = slice.first; p < slice.end; ++p)
          if (m_text[p] == Arrow) kept = p;

    std::vector<JoinPiece> pieces;
    for (const Slice& slice : slices) {
      if (bothSides || slice.betweenEntries)
        appendWithoutArrows(pieces, slice, kept);
      else
        pieces.push_back({slice});
    }
    if (repeat && !kept) pieces.push_back({{}, true});
    if (before && before->lengthOpen) guardStrayLength(pieces);
    for (const JoinPiece& piece : pieces) emit(out, piece);
  }

 private:
  // The slice without its arrows but `kept`, each with the spaces written
  // after it.
  void appendWithoutArrows(std::vector<JoinPiece>& pieces, Slice slice, std::optional<std::size_t> kept) const {
    std::size_t from = slice.first;
    for (std::size_t p = slice.first; p < slice.end; ++p) {
      if (m_text[p] != Arrow || p == kept) continue;
      pieces.push_back({{from, p}});
      from = p + 1;
      for (std::size_t k = 0; k < SpacePairLength && from < slice.end && m_text[from] == IdeographicSpace; ++k) ++from;
      p = from - 1;
    }
    pieces.push_back({{from, slice.end}});
  }

  // A length token in the join that the reader rejected (a second length, a
  // length after an arrow) would become the length of an entry without one
  // that now stands before it: an arrow before the token keeps it apart.
  // The reader itself says which token it would take.
  void guardStrayLength(std::vector<JoinPiece>& pieces) const {
    constexpr std::u16string_view Probe = u"1　　";
    Splicer probe(m_text, Probe);
    std::vector<std::size_t> ends;
    for (const JoinPiece& piece : pieces) {
      emit(probe, piece);
      ends.push_back(probe.output().size());
    }
    const std::u16string& joined = probe.output();
    const CodeReading reading = ReadCode(joined);
    if (reading.entries.empty() || reading.entries.front().range.last < Probe.size()) return;
    const std::size_t star = joined.rfind(u'*', reading.entries.front().range.last);

    std::size_t k = 0;
    while (ends[k] <= star) ++k;
    // The separator before the token serves a repeat too.
    if (pieces.back().separator) pieces.pop_back();
    const Slice whole = pieces[k].slice;
    const std::size_t split = whole.end - (ends[k] - star);
    pieces[k].slice.end = split;
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                  {JoinPiece{{}, true}, JoinPiece{{split, whole.end, whole.betweenEntries}}});
  }

  void emit(Splicer& out, const JoinPiece& piece) const {
    if (piece.separator)
      out.write(Separator);
    else
      out.copy(piece.slice);
  }

  std::u16string_view m_text;
  std::span<const CodeEntry> m_entries;
};

std::u16string ComposedAlone(const CodeNote& note) {
  return ComposeEntries(std::span(&note, 1), true, NoLastPitch).text;
}

}  // namespace

TextReplacement RewriteEntries(std::u16string_view text, std::span<const CodeEntry> entries, int first, int last,
                               std::span<const CodeNote> notes) {
  const int count = static_cast<int>(entries.size());
  first = std::clamp(first, 0, count);
  last = std::clamp(last, first - 1, count - 1);
  const auto i = static_cast<std::size_t>(first);
  const auto j = static_cast<std::size_t>(last + 1);  // the first entry after the span
  const std::size_t replacedCount = j - i;

  const Rewriter rewriter(text, entries);
  const Slice before = rewriter.gapBefore(i);
  const Slice after = rewriter.gapBefore(j);

  const std::optional<Side> previous = i > 0 ? std::optional(SideOf(entries[i - 1].note)) : std::nullopt;
  const int next = j < entries.size() ? entries[j].note.pitchIndex : NoEntry;

  TextReplacement replacement;
  replacement.position = before.first;
  replacement.removed = after.end - before.first;
  Splicer out(text, before.first);

  if (notes.empty() && replacedCount == 0) {
    out.copy(before);
  } else if (notes.empty()) {
    // The two joins become one.
    rewriter.join(out, {before, after}, previous, next);
  } else if (notes.size() == replacedCount) {
    // Note for note: the text between the old entries stays between the new ones.
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const std::optional<Side> left = k == 0 ? previous : SideOf(notes[k - 1]);
      rewriter.join(out, {rewriter.gapBefore(i + k)}, left, notes[k].pitchIndex);
      out.write(ComposedAlone(notes[k]));
    }
    rewriter.join(out, {after}, SideOf(notes.back()), next);
  } else {
    // An insertion goes right after the entry before it, so the text that
    // stood between that entry and the next stays before the next.
    const bool gapFirst = replacedCount > 0 || i == 0;
    if (gapFirst)
      rewriter.join(out, {before}, previous, notes.front().pitchIndex);
    else
      rewriter.join(out, {}, previous, notes.front().pitchIndex);
    out.write(ComposeEntries(notes, true, NoLastPitch).text);
    if (replacedCount > 0 || !gapFirst)
      rewriter.join(out, {after}, SideOf(notes.back()), next);
    else
      rewriter.join(out, {}, SideOf(notes.back()), next);
  }
  replacement.inserted = out.finish(after.end);

  if (j < entries.size())
    replacement.lastPitch = entries.back().note.pitchIndex;
  else if (!notes.empty())
    replacement.lastPitch = notes.back().pitchIndex;
  else if (i > 0)
    replacement.lastPitch = entries[i - 1].note.pitchIndex;
  return replacement;
}

std::u16string Replaced(std::u16string_view text, const TextReplacement& replacement) {
  std::u16string result(text.substr(0, replacement.position));
  result += replacement.inserted;
  result += text.substr(replacement.position + replacement.removed);
  return result;
}

}  // namespace tonarik
