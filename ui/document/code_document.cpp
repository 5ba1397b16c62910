// The code document: the only writer of the code text, its reading kept up
// to date stretch by stretch, its named undo steps and its marks.
#include "code_document.h"

#include <QPlainTextDocumentLayout>
#include <QStringList>
#include <QStringView>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "code_document_edit_state.h"
#include "code_paragraphs.h"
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
  else if (state.changed)
    m_lastPitch = LastPitchAfterTextChange(isEmpty(), m_lastPitch);  // typing: the Change rule
  if (change) {
    // The marks move first and are told after, so that the views hear of
    // them once they know the change.
    const MovedMarks moved = moveMarks(*change);
    emit changed(*change);
    if (moved.any) emit marksChanged();
    if (moved.sounding) emit highlightChanged(Highlight::Sounding, m_sounding);
    if (moved.guide) emit highlightChanged(Highlight::Guide, m_guide);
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

CodeDocument::MovedMarks CodeDocument::moveMarks(const CodeChange& change) {
  const int count = static_cast<int>(m_reading.entries.size());
  MovedMarks moved;
  moved.any = !m_problemMarks.isEmpty() || !m_differences.empty();
  // The problems and the differences marked belong to the text as it was.
  m_problemMarks.clear();
  m_differences.clear();
  const int sounding = EntryAfterChange(m_sounding, change, count);
  const int guide = EntryAfterChange(m_guide, change, count);
  moved.sounding = sounding != m_sounding;
  moved.guide = guide != m_guide;
  m_sounding = sounding;
  m_guide = guide;
  // A mark's cursor follows the text by itself (the text box's copy too);
  // only one whose entry's characters changed is placed again.
  const bool soundingPlaced = placeMark(m_soundingMark, m_sounding);
  const bool guidePlaced = placeMark(m_guideMark, m_guide);
  moved.any = moved.any || soundingPlaced || guidePlaced;
  return moved;
}

bool CodeDocument::placeMark(QTextCursor& mark, int entry) const {
  if (entry < 0) {
    const bool had = !mark.isNull();
    mark = QTextCursor();
    return had;
  }
  const TextRange& range = m_reading.entries[static_cast<std::size_t>(entry)].range;
  const int end = m_text->characterCount() - 1;
  const int from = std::min(m_paragraphs.position(range.first), end);
  const int to = std::min(m_paragraphs.endPosition(range.last + 1), end);
  if (!mark.isNull() && mark.anchor() == from && mark.position() == to) return false;
  // Placing a cursor has Qt work out its place on the screen, which lays
  // out its paragraph: done only when the mark moved.
  mark = CursorOver(m_text, m_paragraphs, range);
  return true;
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
  placeMark(kind == Highlight::Sounding ? m_soundingMark : m_guideMark, entry);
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
  if (m_guide >= 0) marks.append({m_guideMark, BackgroundFormat(GuideBackground)});
  if (m_sounding >= 0) marks.append({m_soundingMark, BackgroundFormat(SoundingBackground)});
  for (const int entry : m_differences)
    marks.append({CursorOver(m_text, m_paragraphs, m_reading.entries[static_cast<std::size_t>(entry)].range),
                  BackgroundFormat(DifferenceBackground)});
  marks.append(m_problemMarks);
  return marks;
}

std::int32_t CodeDocument::lastEntryPitch() const {
  return m_reading.entries.empty() ? NoLastPitch : m_reading.entries.back().note.pitchIndex;
}

}  // namespace tonarik
