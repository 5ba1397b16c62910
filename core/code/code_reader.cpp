// Reading a code text back into its notes, with the problems a hand edit made.
#include "code_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "note_tables.h"
#include "utf16.h"

namespace tonarik {
namespace {

constexpr char16_t Arrow = u'→';
constexpr char16_t Star = u'*';
constexpr char16_t Minus = u'-';
constexpr char16_t RestKey = u'0';
constexpr char16_t LastPitchKey = u'7';
constexpr char16_t CarriageReturn = u'\r';
constexpr char16_t LineFeed = u'\n';
// "×" as written, and the Latin letters people type for it by hand.
constexpr std::u16string_view TimesMarks = u"×xX";
// What separates tokens: the composer's U+3000 and what hand edits bring.
constexpr std::u16string_view Blanks = u"\u3000 \t\n\r\u2028\u2029";
// What ends a line, as the text box's document also counts lines. CR LF is
// one break.
constexpr std::u16string_view LineBreaks = u"\n\r\u2028\u2029";

constexpr std::u16string_view NoKeyMessage = u"ここに書けない文字です";
constexpr std::u16string_view CountWithoutKeyMessage = u"×の前にキーがありません";
constexpr std::u16string_view CountMissingMessage = u"×のあとに押す回数を書いてください";
constexpr std::u16string_view CountBelowOneMessage = u"押す回数は1回からです";
constexpr std::u16string_view RestCountMessage = u"休符の0は1回だけ押します";
constexpr std::u16string_view MiTiCountMessage = u"ミとシのキーは3回までです";
constexpr std::u16string_view OtherCountMessage = u"ド・レ・ファ・ソ・ラのキーは6回までです";
constexpr std::u16string_view LengthCountMessage = u"*は1回から7回までです";
constexpr std::u16string_view LengthWithoutNoteMessage = u"この*の前に音符がありません";
constexpr std::u16string_view SecondLengthMessage = u"この音符の長さはもう書かれています";
constexpr std::u16string_view RepeatMessage = u"同じキーが続くときは間に→を入れてください";

// Presses of one key are counted up to this and no further: any count past
// the largest a key has is as wrong as any other, and no digit run can
// overflow.
constexpr int CountCeiling = 1000;
constexpr int LargestLengthCount = 7;

struct KeyPress {
  std::int16_t registerIndex;
  std::int16_t sharpIndex;
};

// The inverse of the composer's press-count suffixes: what n presses of a
// key choose, at position n - 1.
constexpr KeyPress MiTiPresses[] = {{0, 0}, {1, 0}, {2, 0}};
constexpr KeyPress OtherPresses[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

// What an input method types in full width stands for the key of the same
// name: "０"-"９", "＊", and "ｘ" or "Ｘ" for "×". One UTF-16 unit each, so
// positions in the text stay as they are.
constexpr char16_t FullWidthZero = u'０';
constexpr char16_t FullWidthNine = u'９';
constexpr char16_t FullWidthStar = u'＊';
constexpr char16_t FullWidthSmallX = u'ｘ';
constexpr char16_t FullWidthCapitalX = u'Ｘ';

// Most text is below the full-width forms, so one comparison settles it.
char16_t AsKey(char16_t c) {
  if (c < FullWidthStar) return c;
  if (c >= FullWidthZero && c <= FullWidthNine) return static_cast<char16_t>(u'0' + (c - FullWidthZero));
  if (c == FullWidthStar) return Star;
  if (c == FullWidthSmallX) return u'x';
  if (c == FullWidthCapitalX) return u'X';
  return c;
}

bool IsOneOf(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }
// Nearly every character of a long text is the composer's U+3000 or a key,
// so these two are settled by a comparison or two before the set is
// searched: no blank lies between the space and U+2028.
bool IsBlank(char16_t c) { return c == Blanks.front() || (!(c > u' ' && c < u'\u2028') && IsOneOf(Blanks, c)); }
bool IsLineBreak(char16_t c) { return c != Blanks.front() && IsOneOf(LineBreaks, c); }
bool IsTimesMark(char16_t c) { return c == TimesMarks[0] || c == TimesMarks[1] || c == TimesMarks[2]; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsPitchKey(char16_t c) { return c >= RestKey && c <= LastPitchKey; }
bool IsKeyStart(char16_t c) { return IsPitchKey(c) || c == Star || c == Arrow; }

std::int16_t PitchIndexOf(char16_t key) { return key == RestKey ? PitchRest : static_cast<std::int16_t>(key - u'1'); }

// One key with its press count: "3", "3×2", "*", "*×4".
struct KeyToken {
  TextRange range;
  int count = 1;
  bool countMissing = false;  // a "×" with no number after it
};

// Whether a length token can still go to the entry before it.
enum class LengthSlot {
  NoEntry,      // at the start, or after "→"
  Open,         // an entry without a length token yet
  Taken,        // that entry has its length
  FaultyEntry,  // after a pitch token that was reported: its length goes with it
};

// The entries go to `Sink` as each is complete (its length token read), so
// a caller that needs only the notes never holds a range for each. The text
// may come in pieces, each ending after a blank other than CR: no token
// spans a blank, and a CR LF is never cut, so every piece is read as it
// stands. Lines are counted at the line breaks as they are passed, and a
// problem's column from the start of its line.
template <typename Sink>
class Reader {
 public:
  explicit Reader(Sink& sink, CancelCheck cancel = {}) : m_sink(sink), m_cancel(cancel) {}

  void read(std::u16string_view piece) {
    m_text = piece;
    m_position = 0;
    while (m_position < m_text.size()) {
      m_cancel.step();
      // The composer's blank and the keys first: nearly all of a long text.
      const char16_t c = at(m_position);
      if (c == Blanks.front()) {
        ++m_position;
      } else if (IsPitchKey(c)) {
        readPitch();
      } else if (c == Star) {
        readLength();
      } else if (c == Arrow) {
        m_slot = LengthSlot::NoEntry;
        m_lastPitch = NoEntryPitch;
        ++m_position;
      } else if (IsBlank(c)) {
        if (IsLineBreak(c)) breakLine(c);
        ++m_position;
      } else {
        readNoKey();
      }
    }
    m_base += m_text.size();
  }

  // The last entry goes to the sink; the problems, in the order of the text.
  std::vector<CodeProblem> finish() {
    if (m_pending) m_sink.add(*m_pending);
    m_pending.reset();
    return std::move(m_problems);
  }

 private:
  static constexpr std::int16_t NoEntryPitch = -1;

  // The key at the cursor and its "×n". Tokens glued together without a
  // blank are read as the phone takes the keys: each key starts a token of
  // its own, and a press count runs for as long as its digits do.
  KeyToken scanKey() {
    KeyToken token;
    token.range.first = m_base + m_position;
    std::size_t end = m_position + 1;
    if (end < m_text.size() && IsTimesMark(at(end))) {
      ++end;
      const bool negative = end < m_text.size() && at(end) == Minus;
      if (negative) ++end;
      const std::size_t digitsStart = end;
      int value = 0;
      for (; end < m_text.size() && IsDigit(at(end)); ++end)
        value = std::min(value * 10 + (at(end) - u'0'), CountCeiling);
      token.countMissing = end == digitsStart;
      token.count = negative ? -value : value;
    }
    token.range.last = m_base + end - 1;
    m_position = end;
    return token;
  }

  void readPitch() {
    const std::int16_t pitch = PitchIndexOf(at(m_position));
    const KeyToken token = scanKey();
    const std::u16string_view fault = pitchCountFault(pitch, token);
    if (!fault.empty()) {
      report(token.range, fault);
      m_slot = LengthSlot::FaultyEntry;
      m_lastPitch = pitch;  // its key was pressed all the same
      return;
    }
    // The phone would take both as presses of one key; the writer meant two
    // notes, so both are read.
    if (pitch == m_lastPitch) report(token.range, RepeatMessage);

    CodeNote note;
    note.pitchIndex = pitch;
    if (pitch != PitchRest) {
      const KeyPress press =
          pitch == PitchMi || pitch == PitchTi ? MiTiPresses[token.count - 1] : OtherPresses[token.count - 1];
      note.registerIndex = press.registerIndex;
      note.sharpIndex = press.sharpIndex;
    }
    if (m_pending) m_sink.add(*m_pending);
    m_pending = CodeEntry{note, token.range};
    m_slot = LengthSlot::Open;
    m_lastPitch = pitch;
  }

  static std::u16string_view pitchCountFault(std::int16_t pitch, const KeyToken& token) {
    if (token.countMissing) return CountMissingMessage;
    if (token.count < 1) return CountBelowOneMessage;
    if (pitch == PitchRest) return token.count == 1 ? std::u16string_view{} : RestCountMessage;
    if (pitch == PitchMi || pitch == PitchTi)
      return token.count <= static_cast<int>(std::size(MiTiPresses)) ? std::u16string_view{} : MiTiCountMessage;
    return token.count <= static_cast<int>(std::size(OtherPresses)) ? std::u16string_view{} : OtherCountMessage;
  }

  void readLength() {
    const KeyToken token = scanKey();
    switch (m_slot) {
      case LengthSlot::FaultyEntry:
        m_slot = LengthSlot::Taken;
        return;
      case LengthSlot::NoEntry:
        report(token.range, LengthWithoutNoteMessage);
        return;
      case LengthSlot::Taken:
        report(token.range, SecondLengthMessage);
        return;
      case LengthSlot::Open:
        break;
    }
    if (token.countMissing) {
      report(token.range, CountMissingMessage);
      return;
    }
    if (token.count < 1 || token.count > LargestLengthCount) {
      report(token.range, LengthCountMessage);
      return;
    }
    CodeEntry& entry = *m_pending;
    entry.note.lengthIndex = static_cast<std::int16_t>(token.count);
    entry.range.last = token.range.last;
    m_slot = LengthSlot::Taken;
  }

  // Everything up to the next blank or key is one problem, so a stray word
  // is reported once rather than letter by letter. The number of a "×n"
  // goes with its "×": it counts presses, it presses no key. The only
  // surrogate pairs of a text are in such words; each is one column.
  void readNoKey() {
    const std::size_t first = m_position;
    std::size_t pairs = 0;
    while (m_position < m_text.size() && !IsBlank(at(m_position)) && !IsKeyStart(at(m_position))) {
      const char16_t c = at(m_position);
      const bool times = IsTimesMark(c);
      if (IsHighSurrogate(c) && m_position + 1 < m_text.size() && IsLowSurrogate(m_text[m_position + 1])) {
        ++pairs;
        ++m_position;
      }
      ++m_position;
      if (times && m_position < m_text.size() && at(m_position) == Minus) ++m_position;
      if (times)
        while (m_position < m_text.size() && IsDigit(at(m_position))) ++m_position;
    }
    const bool strayCount = at(first) == TimesMarks[0] || (IsTimesMark(at(first)) && first + 1 < m_position &&
                                                           (IsDigit(at(first + 1)) || at(first + 1) == Minus));
    report(TextRange{m_base + first, m_base + m_position - 1}, strayCount ? CountWithoutKeyMessage : NoKeyMessage);
    m_pairsInLine += pairs;
  }

  // A line break at the cursor; the LF of a CR LF was counted with its CR.
  void breakLine(char16_t c) {
    if (!(c == LineFeed && m_position > 0 && m_text[m_position - 1] == CarriageReturn)) ++m_line;
    m_lineStart = m_base + m_position + 1;
    m_pairsInLine = 0;
  }

  void report(TextRange range, std::u16string_view message) {
    const auto column = static_cast<int>(range.first - m_lineStart - m_pairsInLine) + 1;
    m_problems.push_back(CodeProblem{range, m_line, column, std::u16string(message)});
  }

  // The key a character stands for: full-width keys as the keys they are.
  char16_t at(std::size_t i) const { return AsKey(m_text[i]); }

  std::u16string_view m_text;  // the piece being read
  std::size_t m_base = 0;      // where it starts in the whole text
  std::size_t m_position = 0;  // in the piece
  int m_line = 1;
  std::size_t m_lineStart = 0;    // in the whole text
  std::size_t m_pairsInLine = 0;  // surrogate pairs between the line's start and the cursor
  LengthSlot m_slot = LengthSlot::NoEntry;
  std::int16_t m_lastPitch = NoEntryPitch;
  std::optional<CodeEntry> m_pending;  // the last entry, which a length token may still complete
  Sink& m_sink;
  CancelCheck m_cancel;
  std::vector<CodeProblem> m_problems;
};

struct EntrySink {
  std::vector<CodeEntry>& entries;
  void add(const CodeEntry& entry) { entries.push_back(entry); }
};

struct NoteSink {
  std::vector<CodeNote>& notes;
  void add(const CodeEntry& entry) { notes.push_back(entry.note); }
};

// No more entries than pitch keys that are no count (the 2 of "×2"): room
// for them at once keeps a long text's entries from being copied as they
// grow.
std::size_t EntryCountBound(std::u16string_view text) {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (IsPitchKey(AsKey(text[i])) && (i == 0 || !IsTimesMark(AsKey(text[i - 1])))) ++keys;
  return keys;
}

// A few thousand notes handed on at a time.
constexpr std::size_t NoteBlock = 4096;

}  // namespace

struct CodeNotesReader::Reading {
  struct BlockSink {
    NoteBlockHandler onNotes;
    std::vector<CodeNote> block;
    void add(const CodeEntry& entry) {
      block.push_back(entry.note);
      if (block.size() == NoteBlock) handOn();
    }
    void handOn() {
      if (!block.empty()) onNotes(block);
      block.clear();
    }
  };

  Reading(NoteBlockHandler onNotes, CancelCheck cancel) : sink{std::move(onNotes), {}}, reader(sink, cancel) {
    sink.block.reserve(NoteBlock);
  }

  BlockSink sink;
  Reader<BlockSink> reader;
};

CodeNotesReader::CodeNotesReader(NoteBlockHandler onNotes, CancelCheck cancel)
    : m_reading(std::make_unique<Reading>(std::move(onNotes), cancel)) {}
CodeNotesReader::~CodeNotesReader() = default;

void CodeNotesReader::read(std::u16string_view piece) { m_reading->reader.read(piece); }

std::vector<CodeProblem> CodeNotesReader::finish() {
  std::vector<CodeProblem> problems = m_reading->reader.finish();
  m_reading->sink.handOn();
  return problems;
}

CodeReading ReadCode(std::u16string_view text, std::size_t spareEntries, CancelCheck cancel) {
  CodeReading reading;
  reading.entries.reserve(EntryCountBound(text) + spareEntries);
  EntrySink sink{reading.entries};
  Reader reader(sink, cancel);
  reader.read(text);
  reading.problems = reader.finish();
  return reading;
}

CodeNotesReading ReadCodeNotes(std::u16string_view text) {
  CodeNotesReading reading;
  reading.notes.reserve(EntryCountBound(text));
  NoteSink sink{reading.notes};
  Reader reader(sink);
  reader.read(text);
  reading.problems = reader.finish();
  return reading;
}

Expected<Done, std::string> CodeFileSizeAllowed(std::size_t bytes) {
  if (bytes <= MaxCodeFileBytes) return Done{};
  char size[32];
  std::snprintf(size, sizeof size, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return Unexpected(std::string("コードが ") + size + " MiB になり、開けるファイルの大きさ（" +
                    std::to_string(MaxCodeFileBytes / (1024 * 1024)) + " MiB まで）を超えるので書き出しません");
}

bool IsCodeBlank(char16_t c) { return IsBlank(c); }

}  // namespace tonarik
