// The code text as a melody: its reading, its touched entries, its edits and marks.
#include "code_document.h"

#include <QStringList>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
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
// The entries the phone was heard to play otherwise.
const QColor DifferenceBackground(244, 176, 208);
const QColor ProblemUnderline(Qt::red);
// A text that is mostly no code (a wrong file opened) has a problem at
// nearly every character; the text box would spend minutes and gigabytes on
// a mark for each. The first ones show where the trouble is.
constexpr std::size_t MaxProblemMarks = 1000;

// The reader's ranges are offsets in the code text; CodeParagraphs maps
// them to the text box's positions.
CodeReading ReadText(const CodeParagraphs& paragraphs) {
  const QString code = paragraphs.codeText();
  const QStringView view(code);
  // Room for the entries presses append next, read from the end
  // (readChangedEnd): else the first of them would copy every entry. About
  // one entry in seven characters of a composed code.
  const auto characters = static_cast<std::size_t>(code.size());
  return ReadCode(std::u16string_view(view.utf16(), characters), characters / 56 + 16);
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

}  // namespace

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

CodeDocument::CodeDocument(QPlainTextEdit& text, QObject* parent)
    : QObject(parent), m_text(text), m_paragraphs(CodeParagraphs::of(*text.document())) {
  m_reading = ReadText(m_paragraphs);
  connect(m_text.document(), &QTextDocument::contentsChange, this,
          [this](int from, int, int) { m_changedFrom = m_changedFrom < 0 ? from : std::min(m_changedFrom, from); });
  connect(&m_text, &QPlainTextEdit::textChanged, this, &CodeDocument::textChanged);
  connect(&m_text, &QPlainTextEdit::cursorPositionChanged, this, &CodeDocument::cursorMoved);
  connect(&m_text, &QPlainTextEdit::selectionChanged, this, &CodeDocument::cursorMoved);
  m_text.installEventFilter(this);
}

QString CodeDocument::codeText() const { return m_paragraphs.codeText(); }

std::size_t CodeDocument::codeOffset(int position) const { return m_paragraphs.codeOffset(position); }

void CodeDocument::selectEntries(int first, int last) {
  const auto& entries = m_reading.entries;
  if (entries.empty()) return;
  const int count = static_cast<int>(entries.size());
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  const TextRange range{entries[static_cast<std::size_t>(first)].range.first,
                        entries[static_cast<std::size_t>(last)].range.last};
  m_text.setTextCursor(CursorOver(m_text.document(), m_paragraphs, range));
  m_text.ensureCursorVisible();
}

void CodeDocument::replaceEntries(int first, int last, std::vector<CodeNote> notes) {
  replace(first, last, std::move(notes), false);
}

void CodeDocument::replaceAndSelectEntries(int first, int last, std::vector<CodeNote> notes) {
  replace(first, last, std::move(notes), true);
}

void CodeDocument::replace(int first, int last, std::vector<CodeNote> notes, bool selectNew) {
  const QString code = m_paragraphs.codeText();
  const QStringView view(code);
  const std::u16string_view text(view.utf16(), static_cast<std::size_t>(view.size()));
  const TextReplacement replacement = RewriteEntries(text, m_reading.entries, first, last, notes);
  if (replacement.removed == 0 && replacement.inserted.empty()) {
    emit lastPitchFollowed(replacement.lastPitch);
    return;
  }
  // To select the new entries, the text box's own cursor makes the edit and
  // then takes the selection, so that the text box lays the text out once
  // for both; else the cursor where the user left it stays.
  QTextCursor cursor = selectNew ? m_text.textCursor() : QTextCursor(m_text.document());
  cursor.beginEditBlock();
  const int start = m_paragraphs.position(replacement.position);
  cursor.setPosition(start);
  if (replacement.removed > 0)
    cursor.setPosition(m_paragraphs.endPosition(replacement.position + replacement.removed), QTextCursor::KeepAnchor);
  m_paragraphs.insertCode(cursor, QString::fromStdU16String(replacement.inserted));
  cursor.endEditBlock();
  if (selectNew) {
    const int count = static_cast<int>(m_reading.entries.size());
    const int newFirst = std::clamp(first, 0, count);
    const int newLast = newFirst + static_cast<int>(notes.size()) - 1;
    if (newLast >= newFirst && newLast < count) {
      const TextRange range{m_reading.entries[static_cast<std::size_t>(newFirst)].range.first,
                            m_reading.entries[static_cast<std::size_t>(newLast)].range.last};
      const QTextCursor selection = CursorOver(m_text.document(), m_paragraphs, range);
      cursor.setPosition(selection.anchor());
      cursor.setPosition(selection.position(), QTextCursor::KeepAnchor);
    }
    m_text.setTextCursor(cursor);
    m_text.ensureCursorVisible();
  }
  emit lastPitchFollowed(replacement.lastPitch);
}

void CodeDocument::undo() {
  m_text.undo();
  emit lastPitchFollowed(lastEntryPitch());
}

void CodeDocument::redo() {
  m_text.redo();
  emit lastPitchFollowed(lastEntryPitch());
}

void CodeDocument::setHighlight(Highlight kind, int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_reading.entries.size())) entry = -1;
  int& mark = kind == Highlight::Sounding ? m_sounding : m_guide;
  if (mark == entry) return;
  mark = entry;
  showMarks();
  if (kind == Highlight::Sounding && entry >= 0) scrollToEntry(entry);
  emit highlightChanged(kind, entry);
}

void CodeDocument::scrollToEntry(int entry) {
  // The view moves, the text cursor stays where the user left it. A plain
  // text box scrolls by lines, wrapped ones counted, and keeps every line's
  // number; those off the screen have no place on it yet.
  const int position = m_paragraphs.position(m_reading.entries[static_cast<std::size_t>(entry)].range.first);
  const QTextBlock block = m_text.document()->findBlock(position);
  const QTextLayout* layout = block.layout();
  if (!block.isValid() || !layout || layout->lineCount() == 0) return;
  const int line = block.firstLineNumber() + layout->lineForTextPosition(position - block.position()).lineNumber();
  const int shownLines = std::max(1, m_text.viewport()->height() / std::max(1, m_text.fontMetrics().lineSpacing()));
  QScrollBar& bar = *m_text.verticalScrollBar();
  if (line < bar.value())
    bar.setValue(line);
  else if (line >= bar.value() + shownLines)
    bar.setValue(line - shownLines + 1);
}

int CodeDocument::highlight(Highlight kind) const { return kind == Highlight::Sounding ? m_sounding : m_guide; }

QColor CodeDocument::differenceColour() { return DifferenceBackground; }

void CodeDocument::markDifferences(std::vector<int> entries) {
  std::sort(entries.begin(), entries.end());
  m_differences = std::move(entries);
  m_differenceMarks.clear();
  const int count = static_cast<int>(m_reading.entries.size());
  for (const int entry : m_differences)
    if (entry >= 0 && entry < count)
      m_differenceMarks.append({CursorOver(m_text.document(), m_paragraphs,
                                           m_reading.entries[static_cast<std::size_t>(entry)].range),
                                BackgroundFormat(DifferenceBackground)});
  showMarks();
  emit differencesMarked();
}

void CodeDocument::markProblems(const std::vector<CodeProblem>& problems) {
  m_problemMarks.clear();
  const std::size_t marked = std::min(problems.size(), MaxProblemMarks);
  for (std::size_t i = 0; i < marked; ++i)
    m_problemMarks.append({CursorOver(m_text.document(), m_paragraphs, problems[i].range), ProblemFormat()});
  showMarks();
}

bool CodeDocument::eventFilter(QObject* watched, QEvent* event) {
  // The text box's own undo keys go through undo() and redo(), so that
  // LastPitch follows there too.
  if (watched == &m_text && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo)) {
      undo();
      return true;
    }
    // Ctrl+Y as well as the platform's own redo keys, as the 編集 menu shows it.
    const bool controlY = key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier;
    if (key->matches(QKeySequence::Redo) || controlY) {
      redo();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool CodeDocument::readChangedEnd(int changedFrom) {
  // The reader carries nothing past the pitch key that starts an entry but
  // that key's pitch, for the repeat it reports. So the text is read again
  // from the entry before the last: that entry (which may take a length
  // from what the change left after it) and all after it are read as the
  // whole text reads them, and the problems before the last entry stay as
  // they were. A press appends at the end, so its reading costs as much
  // however long the text is.
  auto& entries = m_reading.entries;
  if (changedFrom < 0 || entries.size() < 2) return false;
  const std::size_t last = entries.back().range.first;
  // The code text before the change is as it was: the joins before it too.
  if (last > m_paragraphs.codeOffset(changedFrom)) return false;
  if (!m_reading.problems.empty() && m_reading.problems.back().range.first >= last) return false;
  const std::size_t start = entries[entries.size() - 2].range.first;
  const QString tail = m_paragraphs.codeTextFrom(m_paragraphs.position(start));
  const QStringView view(tail);
  const CodeReading again = ReadCode(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
  // A problem's line and column count from the start of the text.
  if (!again.problems.empty() && again.problems.back().range.first + start >= last) return false;
  entries.resize(entries.size() - 2);
  for (CodeEntry entry : again.entries) {
    entry.range.first += start;
    entry.range.last += start;
    entries.push_back(entry);
  }
  return true;
}

void CodeDocument::textChanged() {
  if (!readChangedEnd(std::exchange(m_changedFrom, -1))) m_reading = ReadText(m_paragraphs);
  // The problems marked belong to the text as it was.
  const bool hadMarks = !m_problemMarks.isEmpty() || !m_differenceMarks.isEmpty() || m_sounding >= 0 || m_guide >= 0;
  m_problemMarks.clear();
  const bool hadDifferences = !m_differences.empty();
  m_differenceMarks.clear();
  m_differences.clear();
  if (hadDifferences) emit differencesMarked();
  const int count = static_cast<int>(m_reading.entries.size());
  const bool soundingGone = m_sounding >= count;
  const bool guideGone = m_guide >= count;
  if (soundingGone) m_sounding = -1;
  if (guideGone) m_guide = -1;
  if (hadMarks) showMarks();
  emit readingChanged();
  if (soundingGone) emit highlightChanged(Highlight::Sounding, -1);
  if (guideGone) emit highlightChanged(Highlight::Guide, -1);
  cursorMoved();
}

void CodeDocument::cursorMoved() {
  const QTextCursor cursor = m_text.textCursor();
  const std::size_t start = m_paragraphs.codeOffset(cursor.selectionStart());
  const std::size_t end = m_paragraphs.codeOffset(cursor.selectionEnd());
  // A cursor touches the characters on both its sides.
  const std::pair<int, int> selected = cursor.hasSelection()
                                           ? EntriesBetween(m_reading.entries, start, end)
                                           : EntriesBetween(m_reading.entries, start > 0 ? start - 1 : 0, end + 1);
  if (selected == m_selected) return;
  m_selected = selected;
  emit entrySelectionChanged();
}

void CodeDocument::showMarks() {
  QList<QTextEdit::ExtraSelection> marks;
  QTextDocument* document = m_text.document();
  auto rangeOf = [&](int entry) { return m_reading.entries[static_cast<std::size_t>(entry)].range; };
  if (m_guide >= 0)
    marks.append({CursorOver(document, m_paragraphs, rangeOf(m_guide)), BackgroundFormat(GuideBackground)});
  if (m_sounding >= 0)
    marks.append({CursorOver(document, m_paragraphs, rangeOf(m_sounding)), BackgroundFormat(SoundingBackground)});
  marks.append(m_differenceMarks);
  marks.append(m_problemMarks);
  m_text.setExtraSelections(marks);
}

std::int32_t CodeDocument::lastEntryPitch() const {
  return m_reading.entries.empty() ? NoLastPitch : m_reading.entries.back().note.pitchIndex;
}

}  // namespace tonarik
