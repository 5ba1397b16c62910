// The code text in paragraphs of bounded length, and the map between its offsets and the document's positions.
#include "code_paragraphs.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tonarik {
namespace {

// The block format's property that marks a continuing paragraph.
constexpr int ContinuesProperty = QTextFormat::UserProperty + 0x20;

bool IsBlank(QChar c) { return c == u' ' || c == u'\u3000' || c == u'\t'; }

// Where `text` is cut into pieces: after a blank (between entries, where the
// composer puts its separator) near each piece's length when there is one,
// else at that length, never inside a surrogate pair.
//
// A paragraph that grew by an edit at `editedAt` (-1 for none), with what
// stands before the edit within the bound, is cut first at the blank before
// the edit: the text before it stays in its paragraph, and the code document
// reads again only from there (a press's cut keeps its reading at the end).
std::vector<int> CutPoints(const QString& text, int editedAt) {
  std::vector<int> cuts;
  const int length = static_cast<int>(text.size());
  int start = 0;
  if (editedAt > ParagraphPieceCharacters / 2 && editedAt <= ParagraphMaxCharacters) {
    const int earliest = editedAt - ParagraphPieceCharacters / 2;
    int blank = editedAt;
    while (blank > earliest && !IsBlank(text[blank - 1])) --blank;
    if (blank > earliest && blank < length) {
      cuts.push_back(blank);
      start = blank;
    }
  }
  while (length - start > ParagraphMaxCharacters) {
    int cut = start + ParagraphPieceCharacters;
    const int earliest = start + ParagraphPieceCharacters / 2;
    int blank = cut;
    while (blank > earliest && !IsBlank(text[blank - 1])) --blank;
    if (blank > earliest)
      cut = blank;
    else if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
      --cut;
    cuts.push_back(cut);
    start = cut;
  }
  return cuts;
}

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// `code` with the line break that ends each line of blanks alone (or of
// nothing) made a line separator (U+2028), which stays inside the paragraph
// before it. Line for
// line the code text is the same (both are line breaks, and both are saved
// as CR LF), but a run of blank lines costs a character a line instead of a
// paragraph a line, some 140 bytes in the toolkit's document: 16 MiB of line
// feeds would take 2.4 GB as paragraphs. A CR LF is one break.
QString WithBlankLinesInParagraphs(const QString& code) {
  QString text;
  text.reserve(code.size());
  bool lineEmpty = true;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (!IsLineBreak(c)) {
      text += c;
      lineEmpty = lineEmpty && IsBlank(c);
      continue;
    }
    if (c == u'\r' && i + 1 < code.size() && code[i + 1] == u'\n') ++i;
    text += lineEmpty ? QChar(QChar::LineSeparator) : c;
    lineEmpty = true;
  }
  return text;
}

}  // namespace

QTextBlockFormat CodeParagraphs::withContinues(QTextBlockFormat format, bool continues) {
  if (continues)
    format.setProperty(ContinuesProperty, true);
  else
    format.clearProperty(ContinuesProperty);
  return format;
}

void CodeParagraphs::markContinues(const QTextBlock& block, bool continues) {
  QTextCursor(block).setBlockFormat(withContinues(block.blockFormat(), continues));
}

bool CodeParagraphs::hasSoftJoins(int from, int to) const {
  const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), from);
  return first != m_joins.end() && *first < to;
}

CodeParagraphs& CodeParagraphs::of(QTextDocument& document) {
  if (auto* paragraphs = document.findChild<CodeParagraphs*>(QString(), Qt::FindDirectChildrenOnly)) return *paragraphs;
  return *new CodeParagraphs(document);
}

CodeParagraphs::CodeParagraphs(QTextDocument& document) : QObject(&document), m_document(document) {
  // A document reports the place of its changes only once it has a layout;
  // a text box's has one already.
  document.documentLayout();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (continues(block)) m_joins.push_back(block.position() - 1);
  connect(&document, &QTextDocument::contentsChange, this, &CodeParagraphs::contentsChanged);
}

bool CodeParagraphs::continues(const QTextBlock& block) { return block.blockFormat().boolProperty(ContinuesProperty); }

void CodeParagraphs::contentsChanged(int from, int removed, int added) {
  // Joins before the change stay where they are and those after it move by
  // its size; those it covers are found again from the blocks. A change of
  // a block's format starts at the block, whose join stands just before.
  const int start = std::max(0, from - 1);
  const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), start);
  const auto past = std::lower_bound(first, m_joins.end(), from + removed);
  for (auto join = past; join != m_joins.end(); ++join) *join += added - removed;
  std::vector<int> found;
  for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() <= from + added;
       block = block.next())
    if (block.position() > start && continues(block)) found.push_back(block.position() - 1);
  const auto at = m_joins.erase(first, past);
  m_joins.insert(at, found.begin(), found.end());
}

QString CodeParagraphs::codeText() const { return codeText(0, m_document.characterCount() - 1); }

QString CodeParagraphs::codeText(int from, int to) const {
  QString raw = m_document.toRawText();
  from = std::clamp(from, 0, static_cast<int>(raw.size()));
  to = std::clamp(to, from, static_cast<int>(raw.size()));
  if (from > 0 || to < raw.size()) raw = raw.mid(from, to - from);
  return withoutJoins(std::move(raw), from);
}

QString CodeParagraphs::codeTextFrom(int from) const {
  QTextBlock block = m_document.findBlock(from);
  if (!block.isValid()) return {};
  QString text = block.text().mid(from - block.position());
  for (block = block.next(); block.isValid(); block = block.next()) {
    if (!continues(block)) text += QChar::ParagraphSeparator;
    text += block.text();
  }
  return text;
}

QString CodeParagraphs::codeTextBetween(int from, int to) const {
  QTextBlock block = m_document.findBlock(from);
  if (!block.isValid() || to <= from) return {};
  // Room for the whole stretch at once: a stretch may be the whole text,
  // and growing it piece by piece would take up to twice its size.
  QString text;
  text.reserve(to - from);
  text += block.text().mid(from - block.position(), to - from);
  for (block = block.next(); block.isValid() && block.position() <= to; block = block.next()) {
    if (!continues(block)) text += QChar::ParagraphSeparator;
    text += block.text().left(to - block.position());
  }
  return text;
}

QString CodeParagraphs::withoutJoins(QString text, int from) const {
  const int to = from + static_cast<int>(text.size());
  const auto first = std::lower_bound(m_joins.begin(), m_joins.end(), from);
  const auto past = std::lower_bound(first, m_joins.end(), to);
  if (first == past) return text;
  // The characters between the joins moved up, in one pass.
  QChar* data = text.data();
  qsizetype write = *first - from;
  for (auto join = first; join != past; ++join) {
    const qsizetype readFrom = *join - from + 1;
    const qsizetype readTo = (join + 1 != past ? *(join + 1) : to) - from;
    std::copy(data + readFrom, data + readTo, data + write);
    write += readTo - readFrom;
  }
  text.truncate(write);
  return text;
}

std::size_t CodeParagraphs::codeOffset(int position) const {
  const auto before = std::lower_bound(m_joins.begin(), m_joins.end(), position) - m_joins.begin();
  return static_cast<std::size_t>(std::max(0, position - static_cast<int>(before)));
}

namespace {

// The number of joins before code offset `offset`: at a join, counted when
// `atJoin` is true. The code offset of join i is its position less i.
std::size_t JoinsBefore(const std::vector<int>& joins, std::size_t offset, bool atJoin) {
  std::size_t low = 0;
  std::size_t high = joins.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    const auto joinOffset = static_cast<std::size_t>(joins[middle]) - middle;
    if (joinOffset < offset || (atJoin && joinOffset == offset))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

}  // namespace

int CodeParagraphs::position(std::size_t offset) const {
  return static_cast<int>(offset + JoinsBefore(m_joins, offset, true));
}

int CodeParagraphs::endPosition(std::size_t offset) const {
  return static_cast<int>(offset + JoinsBefore(m_joins, offset, false));
}

void CodeParagraphs::insertCode(QTextCursor& cursor, const QString& code) {
  const int from = cursor.selectionStart();
  cursor.insertText(WithBlankLinesInParagraphs(code));
  settle(from, cursor.position());
}

void CodeParagraphs::settle(int from, int to) {
  int position = m_document.findBlock(from).position();
  while (position >= 0 && position <= to && position < m_document.characterCount()) {
    const QTextBlock block = m_document.findBlock(position);
    // A paragraph a line break of the text made takes the format of the one
    // it was cut from, and may not continue it: the break is a real one.
    if (position > from && continues(block)) markContinues(block, false);
    const int length = block.length();
    const int pieces = cut(block, from >= position && from < position + length ? from - position : -1);
    to += pieces;
    position += length + pieces;
  }
}

int CodeParagraphs::cut(const QTextBlock& block, int editedAt) {
  if (block.length() - 1 <= ParagraphMaxCharacters) return 0;
  const int position = block.position();
  const std::vector<int> cuts = CutPoints(block.text(), editedAt);
  const QTextBlockFormat format = withContinues(block.blockFormat(), true);
  QTextCursor at(&m_document);
  // From the last cut back, so that the earlier ones keep their positions.
  for (auto point = cuts.rbegin(); point != cuts.rend(); ++point) {
    at.setPosition(position + *point);
    at.insertBlock(format);
  }
  return static_cast<int>(cuts.size());
}

}  // namespace tonarik
