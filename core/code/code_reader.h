#pragma once
// Reads a code text back into the notes it enters, as a phone's composer
// takes the key presses, and finds what a hand edit broke.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cancel_token.h"
#include "code_note.h"
#include "expected.h"

namespace tonarik {

// Positions in the text, in UTF-16 code units from 0, first and last both
// inside the range (the positions a text box's cursor uses). Held in 32
// bits: a reading keeps one for every entry, millions in a long code, and
// no text read is longer (a text box's positions are ints, and a code file
// is at most MaxCodeFileBytes).
struct TextRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;

  constexpr TextRange() = default;
  constexpr TextRange(std::size_t from, std::size_t to)
      : first(static_cast<std::uint32_t>(from)), last(static_cast<std::uint32_t>(to)) {}

  bool operator==(const TextRange&) const = default;
};

struct CodeEntry {
  CodeNote note;
  TextRange range;  // from the first character of its first token to the last of its last

  bool operator==(const CodeEntry&) const = default;
};
// A reading holds one for every entry: a long code's memory is theirs.
static_assert(sizeof(CodeEntry) == 12, "an entry is its note's four bytes and two 32-bit offsets");

struct CodeProblem {
  TextRange range;
  int line = 1;    // from 1
  int column = 1;  // from 1, in characters (a surrogate pair is one)
  std::u16string message;

  bool operator==(const CodeProblem&) const = default;
};

struct CodeReading {
  std::vector<CodeEntry> entries;
  std::vector<CodeProblem> problems;

  bool operator==(const CodeReading&) const = default;
};

// The largest code file the program opens, and so the largest it writes:
// a file it wrote can always be opened again. Reading is what bounds it: at
// this size the densest code (a key a byte) is 16 million entries, each
// with its range as the window needs it (README.md, "Benchmarks", the
// window's memory on opening); four times the size would take gigabytes.
inline constexpr std::size_t MaxCodeFileBytes = std::size_t{16} * 1024 * 1024;

// Done when a code file of `bytes` may be written, else why not (it could
// not be opened again).
Expected<Done, std::string> CodeFileSizeAllowed(std::size_t bytes);

// Tokens are apart by any run of U+3000, U+0020, tab or line break, and
// also where they touch: every key ("0"-"7", "*", "→") starts a token of
// its own, so "1*" is ド with 付点8分 and "12" two notes, as the phone
// takes the keys. The full-width forms an input method types ("０"-"９",
// "＊", "ｘ", "Ｘ") are read as those keys. A "×n" (or "xn", "Xn") belongs to the key just before it
// and takes all the digits that follow. A length token belongs to the last
// entry, across blanks, line breaks and reported characters; after a note
// whose press count was reported, its length goes unreported with it. A
// problem's token is skipped, and reading goes on after it. Every entry is
// normalised: the rest has semitone and register 0, ミ and シ semitone 0.
// `spareEntries` more entries find room without a copy of those read: for a
// reading that entries will be added to. A stop asked of `cancel` throws
// WorkCancelled.
CodeReading ReadCode(std::u16string_view text, std::size_t spareEntries = 0, CancelCheck cancel = {});

// ReadCode's notes and problems without the entries' ranges, for a caller
// that needs only the notes: a long text's reading then takes a third of
// the memory.
struct CodeNotesReading {
  std::vector<CodeNote> notes;
  std::vector<CodeProblem> problems;

  bool operator==(const CodeNotesReading&) const = default;
};
CodeNotesReading ReadCodeNotes(std::u16string_view text);

// ReadCodeNotes for a text that comes a piece at a time, handing the notes
// on a block at a time as they are read, so that a long text's reading
// holds neither the text nor its notes whole. Each piece ends just after a
// blank other than CR (no token spans a blank, and a CR LF stays whole), or
// is the text's last. The notes, and the problems with their ranges in the
// whole text, are those ReadCodeNotes gives for the whole text. A stop
// asked of `cancel` throws WorkCancelled.
class CodeNotesReader {
 public:
  using NoteBlockHandler = std::function<void(std::span<const CodeNote>)>;

  explicit CodeNotesReader(NoteBlockHandler onNotes, CancelCheck cancel = {});
  ~CodeNotesReader();
  CodeNotesReader(const CodeNotesReader&) = delete;
  CodeNotesReader& operator=(const CodeNotesReader&) = delete;

  void read(std::u16string_view piece);
  // Hands on the notes not yet handed on; the problems, in the order of the text.
  std::vector<CodeProblem> finish();

 private:
  struct Reading;
  std::unique_ptr<Reading> m_reading;
};

// Whether the reader takes `c` as a blank between tokens.
bool IsCodeBlank(char16_t c);

}  // namespace tonarik
