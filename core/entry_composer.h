#pragma once
// Notes that did not come from the lists (read back, imported) turned into
// code through the composer, press by press, so the text is exactly what
// entering them one by one would give.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "code_note.h"

namespace tonarik {

struct ComposedCode {
  std::u16string text;
  std::int32_t lastPitch = 8;

  bool operator==(const ComposedCode&) const = default;
};

// The code for `notes` appended to a text that is empty or not and whose
// last entry had `lastPitch`, so a repeated pitch gets its separator across
// the join too. No auto-reset is involved: every note names its own boxes.
ComposedCode ComposeEntries(std::span<const CodeNote> notes, bool codeTextEmpty, std::int32_t lastPitch);

// The same code handed to `onBlock` a block at a time as it is composed (a
// few thousand units, each block ending after a whole entry), so a long
// melody's code is never held whole. Returns the last entry's pitch.
std::int32_t ComposeEntriesInBlocks(std::span<const CodeNote> notes, bool codeTextEmpty, std::int32_t lastPitch,
                                    const std::function<void(std::u16string_view)>& onBlock);

struct NoteMemo;

// ComposeEntriesInBlocks for notes that come a span at a time, as a reader
// hands them on: the same code, in the same blocks.
class EntryBlockComposer {
 public:
  using BlockHandler = std::function<void(std::u16string_view)>;

  EntryBlockComposer(bool codeTextEmpty, std::int32_t lastPitch, BlockHandler onBlock);
  ~EntryBlockComposer();
  EntryBlockComposer(const EntryBlockComposer&) = delete;
  EntryBlockComposer& operator=(const EntryBlockComposer&) = delete;

  void add(std::span<const CodeNote> notes);
  // Hands on the last block; the last entry's pitch.
  std::int32_t finish();

 private:
  std::unique_ptr<NoteMemo> m_memo;
  BlockHandler m_onBlock;
  std::u16string m_block;
  bool m_codeTextEmpty;
  bool m_handedOn = false;
  std::int32_t m_lastPitch;
};

}  // namespace tonarik
