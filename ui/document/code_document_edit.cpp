// The code document's edits: what an Edit writes, and the stretch of the
// reading each edit reads again.
#include <QStringView>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "code_document.h"
#include "code_document_edit_state.h"
#include "code_paragraphs.h"
#include "entry_rewrite.h"

namespace tonarik {
namespace {

std::u16string_view View(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// Room for the entries presses append next to a reading of `code`: else the
// first of them would copy every entry. About one entry in seven characters
// of a composed code.
std::size_t SpareEntriesFor(const QString& code) { return static_cast<std::size_t>(code.size()) / 56 + 16; }

// The reader's ranges are offsets in the code text; CodeParagraphs maps
// them to the document's positions.
CodeReading ReadText(const CodeParagraphs& paragraphs) {
  const QString code = paragraphs.codeText();
  return ReadCode(View(code), SpareEntriesFor(code));
}

CodeEntry Shifted(CodeEntry entry, std::ptrdiff_t by) {
  entry.range.first = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(entry.range.first) + by);
  entry.range.last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(entry.range.last) + by);
  return entry;
}

// Entries old[from, to) replaced by fresh[0, size), less the common start
// and end (the end's old entries moved by `shift`): the change they make.
CodeChange Trimmed(const std::vector<CodeEntry>& old, std::size_t from, std::size_t to,
                   const std::vector<CodeEntry>& fresh, std::ptrdiff_t shift) {
  std::size_t prefix = 0;
  while (prefix < to - from && prefix < fresh.size() && old[from + prefix] == fresh[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < to - from - prefix && suffix < fresh.size() - prefix &&
         Shifted(old[to - 1 - suffix], shift) == fresh[fresh.size() - 1 - suffix])
    ++suffix;
  return {static_cast<int>(from + prefix), static_cast<int>(to - from - prefix - suffix),
          static_cast<int>(fresh.size() - prefix - suffix), 0};
}

}  // namespace

CodeChange CodeDocument::readChange(int from, int to, std::ptrdiff_t codeDelta) {
  // A change of a block's format starts at the block, whose join stands
  // just before: one character earlier covers it.
  const std::size_t codeFrom = codeOffset(std::max(0, from - 1));
  const auto codeToOld =
      static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(codeOffset(to)) - codeDelta));
  CodeChange change;
  if (readStretch(codeFrom, std::max(codeFrom, codeToOld), codeDelta, change)) return change;
  std::vector<CodeEntry> old = std::move(m_reading.entries);
  m_reading = ReadText(m_paragraphs);
  return Trimmed(old, 0, old.size(), m_reading.entries, codeDelta);
}

bool CodeDocument::readStretch(std::size_t codeFrom, std::size_t codeToOld, std::ptrdiff_t codeDelta,
                               CodeChange& change) {
  // The reader carries nothing past the pitch key that starts an entry but
  // that key's pitch, for the repeat it reports. So the stretch is read
  // again from two entries before the change: the first of them only gives
  // the pitch to follow; the next (which may take a length from what the
  // change left after it) and those up to two past the change are read as
  // the whole text reads them. A problem's line and column count from the
  // start of the text, so a stretch with problems in it or after it is read
  // with the whole text.
  auto& entries = m_reading.entries;
  const std::size_t count = entries.size();
  const auto k =
      static_cast<std::size_t>(std::partition_point(entries.begin(), entries.end(),
                                                    [&](const CodeEntry& e) { return e.range.last + 1 < codeFrom; }) -
                               entries.begin());
  const std::size_t replacedFrom = k > 0 ? k - 1 : 0;
  const std::size_t readFrom = k > 1 ? entries[k - 2].range.first : 0;
  const std::size_t keepFrom = replacedFrom < count ? entries[replacedFrom].range.first : 0;
  const auto m = static_cast<std::size_t>(
      std::partition_point(entries.begin() + static_cast<std::ptrdiff_t>(replacedFrom), entries.end(),
                           [&](const CodeEntry& e) { return e.range.first < codeToOld; }) -
      entries.begin());
  const std::size_t replacedTo = std::min(count, m + 2);
  const std::size_t oldLength =
      static_cast<std::size_t>(static_cast<std::ptrdiff_t>(codeOffset(m_text->characterCount() - 1)) - codeDelta);
  const std::size_t readToOld = replacedTo < count ? entries[replacedTo].range.first : oldLength;
  const auto& problems = m_reading.problems;
  if (!problems.empty() && problems.back().range.first >= keepFrom) return false;
  const auto readTo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(readToOld) + codeDelta);
  const bool whole = replacedFrom == 0 && replacedTo == count;
  CodeReading again;
  {
    const QString stretch = m_paragraphs.codeTextBetween(position(readFrom), m_paragraphs.endPosition(readTo));
    // A stretch that becomes the whole reading (a text opened, pasted over
    // all) keeps the room ReadText leaves for the presses that follow.
    again = ReadCode(View(stretch), whole ? SpareEntriesFor(stretch) : 0);
  }
  if (!again.problems.empty() && again.problems.back().range.first + readFrom >= keepFrom) return false;

  // The fresh entries are placed in the reading's own vector: a stretch may
  // be the whole text, and a copy of millions of entries would double the
  // peak.
  std::vector<CodeEntry>& fresh = again.entries;
  for (CodeEntry& entry : fresh) entry = Shifted(entry, static_cast<std::ptrdiff_t>(readFrom));
  fresh.erase(fresh.begin(), std::partition_point(fresh.begin(), fresh.end(),
                                                  [&](const CodeEntry& e) { return e.range.first < keepFrom; }));
  change = Trimmed(entries, replacedFrom, replacedTo, fresh, codeDelta);
  if (whole) {
    entries = std::move(fresh);
    return true;
  }
  const auto at = entries.begin() + change.firstEntry;
  const auto freshFrom = fresh.begin() + (change.firstEntry - static_cast<int>(replacedFrom));
  const int common = std::min(change.entriesBefore, change.entriesAfter);
  std::copy(freshFrom, freshFrom + common, at);
  if (change.entriesBefore > common)
    entries.erase(at + common, at + change.entriesBefore);
  else
    entries.insert(at + common, freshFrom + common, freshFrom + change.entriesAfter);
  if (codeDelta != 0)
    for (auto entry = entries.begin() + change.firstEntry + change.entriesAfter; entry != entries.end(); ++entry)
      *entry = Shifted(*entry, codeDelta);
  return true;
}

void CodeDocument::Edit::beginCursorWrites() {
  EditState& state = *m_document.m_state;
  if (state.blockOpen) return;
  // The step's undo puts the cursor back where this one stands.
  state.block = m_document.m_cursor;
  state.block.beginEditBlock();
  state.blockOpen = true;
}

void CodeDocument::Edit::write(std::size_t from, std::size_t removed, const QString& code) {
  beginCursorWrites();
  CodeDocument& document = m_document;
  QTextCursor cursor(document.m_text);
  cursor.setPosition(document.position(from));
  if (removed > 0) cursor.setPosition(document.m_paragraphs.endPosition(from + removed), QTextCursor::KeepAnchor);
  document.m_paragraphs.insertCode(cursor, code);
  document.m_state->settled = true;
}

void CodeDocument::Edit::replaceEntries(int first, int last, const std::vector<CodeNote>& notes) {
  CodeDocument& document = m_document;
  document.m_state->lastPitchFromEnd = true;
  // The rewrite looks at the entries beside the replaced ones and the text
  // between them only: it is given that stretch, two entries either side.
  const auto& entries = document.m_reading.entries;
  const int count = static_cast<int>(entries.size());
  first = std::clamp(first, 0, count);
  last = std::clamp(last, first - 1, count - 1);
  const int lo = std::max(0, first - 2);
  const int hi = std::min(count, last + 3);
  const std::size_t from = lo > 0 ? entries[static_cast<std::size_t>(lo)].range.first : 0;
  const std::size_t to = hi < count ? entries[static_cast<std::size_t>(hi)].range.first
                                    : document.codeOffset(document.m_text->characterCount() - 1);
  const QString stretch =
      document.m_paragraphs.codeTextBetween(document.position(from), document.m_paragraphs.endPosition(to));
  std::vector<CodeEntry> around;
  around.reserve(static_cast<std::size_t>(hi - lo));
  for (int i = lo; i < hi; ++i)
    around.push_back(Shifted(entries[static_cast<std::size_t>(i)], -static_cast<std::ptrdiff_t>(from)));
  const TextReplacement replacement = RewriteEntries(View(stretch), around, first - lo, last - lo, notes);
  if (replacement.removed == 0 && replacement.inserted.empty()) return;
  write(from + replacement.position, replacement.removed, QString::fromStdU16String(replacement.inserted));
}

void CodeDocument::Edit::append(const QString& code) {
  if (code.isEmpty()) return;
  write(m_document.codeOffset(m_document.m_text->characterCount() - 1), 0, code);
}

void CodeDocument::Edit::replaceAll(const QString& code) {
  beginCursorWrites();
  CodeDocument& document = m_document;
  document.m_state->lastPitchFromEnd = true;
  QTextCursor all(document.m_text);
  all.select(QTextCursor::Document);
  document.m_paragraphs.insertCode(all, code);
  document.m_state->settled = true;
}

void CodeDocument::Edit::setLastPitch(std::int32_t pitch) { m_document.m_state->lastPitch = pitch; }

void CodeDocument::Edit::selectEntries(int first, int last) {
  m_document.m_state->entries = std::pair(first, last);
  m_document.m_state->cursor.reset();
}

void CodeDocument::Edit::selectCode(std::size_t from, std::size_t to) {
  CodeDocument& document = m_document;
  document.m_state->entries.reset();
  QTextCursor cursor(document.m_text);
  const int end = document.m_text->characterCount() - 1;
  cursor.setPosition(std::min(document.position(from), end));
  cursor.setPosition(std::min(document.m_paragraphs.endPosition(to), end), QTextCursor::KeepAnchor);
  document.m_state->cursor = cursor;
}

void CodeDocument::Edit::moveCursorToEnd() {
  CodeDocument& document = m_document;
  document.m_state->entries.reset();
  QTextCursor cursor(document.m_text);
  cursor.movePosition(QTextCursor::End);
  document.m_state->cursor = cursor;
}

}  // namespace tonarik
