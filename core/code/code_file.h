#pragma once
// The code file's format: the code text's lines joined by CR LF, in code
// page 932, with no byte-order mark; and the reverse, for opening one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_note.h"
#include "decoded_text.h"
#include "entry_composer.h"
#include "expected.h"
#include "note_composer.h"

namespace tonarik {

// The text with every line break written as CR LF. A line break is CR LF,
// a lone LF, a lone CR, U+2028 LINE SEPARATOR or U+2029 PARAGRAPH SEPARATOR:
// everything the text box shows as a new line. Nothing is added at the end.
std::u16string WithCrLfLineBreaks(std::u16string_view text);

// The text with every CR LF and every lone CR turned into LF.
std::u16string WithLfLineBreaks(std::u16string_view text);
// The same in place, for a decoded file's text that nothing else holds.
std::u16string WithLfLineBreaks(std::u16string&& text);

// The whole content of a saved code file for `codeText`: its lines joined by
// CR LF, in code page 932, with no byte-order mark and no line end after the
// last line, so the file holds exactly what the text box shows. Fails, with
// the converter's reason, as ToCodePage932 does.
Expected<std::string, std::string> CodeFileBytes(std::u16string_view codeText);

// What CodeFileBytes gives for the code of `notes` (ComposeEntries into an
// empty text), composed and converted a block at a time, so a long melody's
// code is never held whole in UTF-16.
Expected<std::string, std::string> ComposedCodeFileBytes(std::span<const CodeNote> notes);

// Takes the next bytes of a file; done, or the reason to stop.
using CodeFileBlockWriter = std::function<Expected<Done, std::string>(std::string_view bytes)>;

// The bytes of ComposedCodeFileBytes handed to `write` a block at a time as
// they are made, so a long melody's file is never held whole. The number of
// bytes, or the first failure (the converter's or `write`'s), after which
// nothing more is written.
Expected<std::size_t, std::string> WriteComposedCodeFile(std::span<const CodeNote> notes,
                                                         const CodeFileBlockWriter& write);

// WriteComposedCodeFile for notes that come a span at a time, as a reader
// hands them on: the same bytes, handed to `write` a block at a time as
// they are made.
class ComposedCodeFileWriter {
 public:
  explicit ComposedCodeFileWriter(CodeFileBlockWriter write);
  ~ComposedCodeFileWriter();
  ComposedCodeFileWriter(const ComposedCodeFileWriter&) = delete;
  ComposedCodeFileWriter& operator=(const ComposedCodeFileWriter&) = delete;

  // After a failure, nothing more is composed or written.
  void add(std::span<const CodeNote> notes);
  // The number of bytes, or the first failure (the converter's or `write`'s).
  Expected<std::size_t, std::string> finish();

 private:
  // An entry's bytes and the pitch it leaves, once it has been converted.
  struct KnownEntry {
    static constexpr std::size_t Room = 32;
    std::array<char, Room> bytes{};
    std::uint8_t size = 0;
    bool known = false;
    std::int32_t lastPitch = NoLastPitch;
  };

  void addNew(const CodeNote& note, std::size_t slot);
  void append(std::string_view bytes);
  void handOn();

  CodeFileBlockWriter m_write;
  EntryMemo m_memo;
  std::vector<KnownEntry> m_known;  // by the memo's slot
  std::unique_ptr<char[]> m_block;  // a block's room and KnownEntry::Room more
  std::size_t m_used = 0;
  std::size_t m_total = 0;
  std::int32_t m_lastPitch = NoLastPitch;
  bool m_started = false;
  std::optional<std::string> m_failure;
};

// The text of a code file, the reverse of CodeFileBytes: code page 932 with
// LF line breaks. Fails as FromCodePage932 does.
Expected<DecodedText, std::string> CodeFileText(std::string_view bytes);

}  // namespace tonarik
