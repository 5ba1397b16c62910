// The code document: the only writer of the code text, its reading kept up
// to date stretch by stretch, its named undo steps and its marks.
#include "code_document.h"

#include <QPlainTextDocumentLayout>
#include <QStringList>
#include <QStringView>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "code_paragraphs.h"
#include "entry_rewrite.h"
#include "note_composer.h"
#include "text_format.h"

namespace tonarik {
namespace {

// The sounding entry stands out by its background, the guide's by a light
// blue; the problems by a red wavy line, which still shows where a
// highlight covers them.
const QColor SoundingBackground(255, 214, 102);
const QColor GuideBackground(189, 224, 254);
// The entries a phone was heard to play otherwise.
const QColor DifferenceBackground(244, 176, 208);
const QColor ProblemUnderline(Qt::red);
// A text that is mostly no code (a wrong file opened) has a problem at
// nearly every character; the text box would spend minutes and gigabytes on
// a mark for each. The first ones show where the trouble is.
constexpr std::size_t MaxProblemMarks = 1000;
// The name of an undo step the text box made by itself (its context menu).
const QString TypedStepName = QStringLiteral("入力");

std::u16string_view View(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// The reader's ranges are offsets in the code text; CodeParagraphs maps
// them to the document's positions.
CodeReading ReadText(const CodeParagraphs& paragraphs) {
  const QString code = paragraphs.codeText();
  // Room for the entries presses append next: else the first of them would
  // copy every entry. About one entry in seven characters of a composed code.
  return ReadCode(View(code), static_cast<std::size_t>(code.size()) / 56 + 16);
}

// The cursor over code range `range` (clamped to the text).
QTextCursor CursorOver(QTextDocument* document, const CodeParagraphs& paragraphs, const TextRange& range) {
  const int end = document->characterCount() - 1;
  QTextCursor cursor(document);
  cursor.setPosition(std::min(paragraphs.position(range.first), end));
  cursor.setPosition(std::min(paragraphs.endPosition(range.last + 1), end), QTextCursor::KeepAnchor);
  return cursor;
}

QTextCharFormat BackgroundFormat(const QColor& colour) {
  QTextCharFormat format;
  format.setBackground(colour);
  return format;
}

QTextCharFormat ProblemFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  format.setUnderlineColor(ProblemUnderline);
  return format;
}

// The entries from the first whose last character is at or after `start`
// to the last whose first character is before `end`.
std::pair<int, int> EntriesBetween(const std::vector<CodeEntry>& entries, std::size_t start, std::size_t end) {
  const auto first =
      std::partition_point(entries.begin(), entries.end(), [&](const CodeEntry& e) { return e.range.last < start; });
  const auto past = std::partition_point(first, entries.end(), [&](const CodeEntry& e) { return e.range.first < end; });
  if (first == past) return {0, -1};
  return {static_cast<int>(first - entries.begin()), static_cast<int>(past - entries.begin()) - 1};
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

int EntryAfterChange(int entry, const CodeChange& change, int count) {
  if (entry < 0 || count <= 0) return -1;
  const int last = count - 1;
  if (entry < change.firstEntry) return std::min(entry, last);
  if (entry >= change.firstEntry + change.entriesBefore)
    return std::min(last, entry + change.entriesAfter - change.entriesBefore);
  const int inside =
      change.entriesAfter > 0 ? std::min(entry, change.firstEntry + change.entriesAfter - 1) : change.firstEntry;
  return std::min(last, inside);
}

QString ProblemText(const CodeProblem& problem) {
  return QString::fromStdU16String(PlaceText(problem.line, problem.column) + problem.message);
}

QString ProblemListTitle() { return QStringLiteral("読めなかったところ"); }

QString ProblemListText(const std::vector<CodeProblem>& problems) {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(problems.size()));
  for (const CodeProblem& problem : problems) lines.append(ProblemText(problem));
  return lines.join(u'\n');
}

// What an edit under way did so far and asked for at its end.
struct CodeDocument::EditState {
  QString name;
  bool changed = false;
  int from = 0;  // the document positions it changed, as they are now
  int to = 0;
  std::size_t codeLengthBefore = 0;
  bool settled = false;  // its writes settled their paragraphs
  std::optional<std::int32_t> lastPitch;
  bool lastPitchFromEnd = false;
  std::optional<QTextCursor> cursor;
  std::optional<std::pair<int, int>> entries;
  // The one edit block of its writes, opened by the first.
  QTextCursor block;
  bool blockOpen = false;
};

QColor CodeDocument::highlightColour(Highlight kind) {
  return kind == Highlight::Sounding ? SoundingBackground : GuideBackground;
}

CodeDocument::CodeDocument(QObject* parent)
    : QObject(parent), m_text(new QTextDocument(this)), m_paragraphs(CodeParagraphs::of(*m_text)),
      m_lastPitch(NoLastPitch), m_cursor(m_text) {
  // The layout a plain text box needs; it also makes the document report
  // where it changed.
  m_text->setDocumentLayout(new QPlainTextDocumentLayout(m_text));
  connect(m_text, &QTextDocument::contentsChange, this, &CodeDocument::contentsChanged);
  connect(m_text, &QTextDocument::undoCommandAdded, this, &CodeDocument::undoStepAdded);
}

CodeDocument::~CodeDocument() { disconnect(m_text, nullptr, this, nullptr); }

QString CodeDocument::codeText() const { return m_paragraphs.codeText(); }

std::size_t CodeDocument::codeOffset(int position) const { return m_paragraphs.codeOffset(position); }

int CodeDocument::position(std::size_t offset) const { return m_paragraphs.position(offset); }

bool CodeDocument::isEmpty() const { return m_text->isEmpty(); }

void CodeDocument::edit(const QString& name, const std::function<void(Edit&)>& change) {
  Edit edit(*this);
  if (m_state) {
    change(edit);
    return;
  }
  EditState state;
  state.name = name;
  state.codeLengthBefore = codeOffset(m_text->characterCount() - 1);
  m_state = &state;
  ++m_editDepth;
  change(edit);
  // Typing that grew its paragraph past the bound: cut in the same step.
  if (state.changed && !state.settled) {
    const QTextBlock typed = m_text->findBlock(std::max(0, state.to - 1));
    if (typed.length() - 1 > ParagraphMaxCharacters) {
      const int at = std::max(typed.position(), state.to - 1);
      QTextCursor cut(m_text);
      if (!state.blockOpen) cut.joinPreviousEditBlock();
      m_paragraphs.settle(at, at);
      if (!state.blockOpen) cut.endEditBlock();
    }
  }
  // An empty edit block would still tell the text box of a change.
  if (state.blockOpen) state.block.endEditBlock();
  finishEdit(state);
}

void CodeDocument::contentsChanged(int from, int removed, int added) {
  if (!m_state) {
    // A change the text box made by itself (its context menu's undo or
    // paste): taken as an edit all the same, so that the reading holds.
    EditState state;
    state.name = TypedStepName;
    state.changed = true;
    state.from = from;
    state.to = from + added;
    state.settled = true;
    state.codeLengthBefore = static_cast<std::size_t>(
        static_cast<std::ptrdiff_t>(codeOffset(m_text->characterCount() - 1)) - (added - removed));
    m_state = &state;
    ++m_editDepth;
    finishEdit(state);
    return;
  }
  EditState& state = *m_state;
  if (!state.changed) {
    state.changed = true;
    state.from = from;
    state.to = from + added;
    return;
  }
  // The end of what changed so far, moved by this change.
  int to = state.to;
  if (to >= from + removed)
    to += added - removed;
  else if (to > from)
    to = from + added;
  state.from = std::min(state.from, from);
  state.to = std::max(to, from + added);
}

void CodeDocument::finishEdit(EditState& state) {
  std::optional<CodeChange> change;
  if (state.changed) {
    const auto codeLength = static_cast<std::ptrdiff_t>(codeOffset(m_text->characterCount() - 1));
    change = readChange(state.from, state.to, codeLength - static_cast<std::ptrdiff_t>(state.codeLengthBefore));
    change->revision = ++m_revision;
  }
  m_state = nullptr;
  --m_editDepth;
  if (state.lastPitch)
    m_lastPitch = *state.lastPitch;
  else if (state.lastPitchFromEnd)
    m_lastPitch = lastEntryPitch();
  else if (state.changed && isEmpty())
    m_lastPitch = NoLastPitch;
  if (change) {
    moveMarks(*change);
    emit changed(*change);
  }
  if (state.entries) {
    const auto& entries = m_reading.entries;
    const int count = static_cast<int>(entries.size());
    const int first = std::clamp(state.entries->first, 0, count);
    const int last = std::min(state.entries->second, count - 1);
    if (first <= last)
      state.cursor = CursorOver(
          m_text, m_paragraphs,
          {entries[static_cast<std::size_t>(first)].range.first, entries[static_cast<std::size_t>(last)].range.last});
  }
  if (state.cursor) placeCursor(*state.cursor);
  updateSelection(false);
}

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
  const QString stretch = m_paragraphs.codeTextBetween(position(readFrom), m_paragraphs.endPosition(readTo));
  const CodeReading again = ReadCode(View(stretch));
  if (!again.problems.empty() && again.problems.back().range.first + readFrom >= keepFrom) return false;

  std::vector<CodeEntry> fresh;
  for (const CodeEntry& entry : again.entries) {
    const CodeEntry placed = Shifted(entry, static_cast<std::ptrdiff_t>(readFrom));
    if (placed.range.first >= keepFrom) fresh.push_back(placed);
  }
  change = Trimmed(entries, replacedFrom, replacedTo, fresh, codeDelta);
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

void CodeDocument::moveMarks(const CodeChange& change) {
  const int count = static_cast<int>(m_reading.entries.size());
  const bool hadMarks = !m_problemMarks.isEmpty() || !m_differences.empty() || m_sounding >= 0 || m_guide >= 0;
  // The problems and the differences marked belong to the text as it was.
  m_problemMarks.clear();
  m_differences.clear();
  const int sounding = std::exchange(m_sounding, EntryAfterChange(m_sounding, change, count));
  const int guide = std::exchange(m_guide, EntryAfterChange(m_guide, change, count));
  if (hadMarks) emit marksChanged();
  if (sounding != m_sounding) emit highlightChanged(Highlight::Sounding, m_sounding);
  if (guide != m_guide) emit highlightChanged(Highlight::Guide, m_guide);
}

void CodeDocument::undo() { takeUndoStep(false); }

void CodeDocument::redo() { takeUndoStep(true); }

void CodeDocument::takeUndoStep(bool redo) {
  // Not inside an edit block: there it would be no step of its own.
  EditState state;
  state.codeLengthBefore = codeOffset(m_text->characterCount() - 1);
  state.lastPitchFromEnd = true;
  state.settled = true;
  m_state = &state;
  ++m_editDepth;
  // The cursor goes where the step changed the text, as in a text box.
  QTextCursor cursor = m_cursor;
  if (redo)
    m_text->redo(&cursor);
  else
    m_text->undo(&cursor);
  state.cursor = cursor;
  finishEdit(state);
  emit undoStepsChanged();
}

void CodeDocument::undoStepAdded() {
  // Named by where the step ends on the document's stack of commands, so
  // that typing merged into the step before keeps that step's name.
  const int end = m_text->availableUndoSteps();
  std::erase_if(m_stepNames, [&](const auto& step) { return step.first >= end; });
  m_stepNames.emplace_back(end, m_state ? m_state->name : TypedStepName);
  emit undoStepsChanged();
}

QString CodeDocument::undoName() const {
  const int at = m_text->availableUndoSteps();
  if (!m_text->isUndoAvailable()) return {};
  const auto step =
      std::find_if(m_stepNames.rbegin(), m_stepNames.rend(), [&](const auto& s) { return s.first <= at; });
  return step != m_stepNames.rend() ? step->second : QString();
}

QString CodeDocument::redoName() const {
  const int at = m_text->availableUndoSteps();
  if (!m_text->isRedoAvailable()) return {};
  const auto step = std::find_if(m_stepNames.begin(), m_stepNames.end(), [&](const auto& s) { return s.first > at; });
  return step != m_stepNames.end() ? step->second : QString();
}

void CodeDocument::setCursor(const QTextCursor& cursor) {
  if (cursor.anchor() == m_cursor.anchor() && cursor.position() == m_cursor.position()) return;
  m_cursor = cursor;
  // An edit's own moves are no pointing; it looks at the cursor at its end.
  if (!m_state) updateSelection(true);
}

void CodeDocument::selectEntries(int first, int last) {
  const auto& entries = m_reading.entries;
  if (entries.empty()) return;
  const int count = static_cast<int>(entries.size());
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  placeCursor(CursorOver(
      m_text, m_paragraphs,
      {entries[static_cast<std::size_t>(first)].range.first, entries[static_cast<std::size_t>(last)].range.last}));
  updateSelection(true);
}

void CodeDocument::placeCursor(const QTextCursor& cursor) {
  m_cursor = cursor;
  emit cursorPlaced();
}

void CodeDocument::updateSelection(bool pointed) {
  const std::size_t start = codeOffset(m_cursor.selectionStart());
  const std::size_t end = codeOffset(m_cursor.selectionEnd());
  // A cursor touches the characters on both its sides.
  const std::pair<int, int> selected = m_cursor.hasSelection()
                                           ? EntriesBetween(m_reading.entries, start, end)
                                           : EntriesBetween(m_reading.entries, start > 0 ? start - 1 : 0, end + 1);
  if (selected == m_selected) return;
  m_selected = selected;
  emit entrySelectionChanged();
  if (pointed) emit entriesPointed();
}

void CodeDocument::setHighlight(Highlight kind, int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_reading.entries.size())) entry = -1;
  int& mark = kind == Highlight::Sounding ? m_sounding : m_guide;
  if (mark == entry) return;
  mark = entry;
  emit marksChanged();
  emit highlightChanged(kind, entry);
}

void CodeDocument::markProblems(const std::vector<CodeProblem>& problems) {
  m_problemMarks.clear();
  const std::size_t marked = std::min(problems.size(), MaxProblemMarks);
  for (std::size_t i = 0; i < marked; ++i)
    m_problemMarks.append({CursorOver(m_text, m_paragraphs, problems[i].range), ProblemFormat()});
  emit marksChanged();
}

QColor CodeDocument::differenceColour() { return DifferenceBackground; }

void CodeDocument::markDifferences(std::vector<int> entries) {
  const int count = static_cast<int>(m_reading.entries.size());
  std::erase_if(entries, [count](int entry) { return entry < 0 || entry >= count; });
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  m_differences = std::move(entries);
  emit marksChanged();
}

QList<QTextEdit::ExtraSelection> CodeDocument::marks() const {
  QList<QTextEdit::ExtraSelection> marks;
  auto rangeOf = [&](int entry) { return m_reading.entries[static_cast<std::size_t>(entry)].range; };
  if (m_guide >= 0)
    marks.append({CursorOver(m_text, m_paragraphs, rangeOf(m_guide)), BackgroundFormat(GuideBackground)});
  if (m_sounding >= 0)
    marks.append({CursorOver(m_text, m_paragraphs, rangeOf(m_sounding)), BackgroundFormat(SoundingBackground)});
  for (const int entry : m_differences)
    marks.append({CursorOver(m_text, m_paragraphs, rangeOf(entry)), BackgroundFormat(DifferenceBackground)});
  marks.append(m_problemMarks);
  return marks;
}

std::int32_t CodeDocument::lastEntryPitch() const {
  return m_reading.entries.empty() ? NoLastPitch : m_reading.entries.back().note.pitchIndex;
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
