#pragma once
// Notes that did not come from the lists (read back, imported) turned into
// code through the composer, press by press, so the text is exactly what
// entering them one by one would give.

#include <cstddef>
#include <cstdint>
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

// Each note's entry composed once and then looked up: it depends only on
// the note's four indexes and on whether it repeats the pitch before it
// (the separator), so a long melody costs a look-up per note, not a
// composer's strings. For writers that keep something of their own per
// entry (its bytes in a file), each entry looked up has a slot.
class EntryMemo {
 public:
  // The slots are numbered from 0 to below slotCount(); NoSlot for an entry
  // composed afresh each time (at the start of the code text, or a note
  // outside the lists).
  static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
  static std::size_t slotCount();

  struct Entry {
    std::u16string_view text;  // valid until the next look-up
    std::int32_t lastPitch;
    std::size_t slot;
  };

  EntryMemo();
  ~EntryMemo();
  EntryMemo(const EntryMemo&) = delete;
  EntryMemo& operator=(const EntryMemo&) = delete;

  // The entry of `note` added to a code text after an entry of `lastPitch`,
  // at the text's start when `atStart`.
  Entry entry(const CodeNote& note, bool atStart, std::int32_t lastPitch);
  // Its slot alone, without composing it.
  static std::size_t slotOf(const CodeNote& note, bool atStart, std::int32_t lastPitch);

 private:
  struct Slots;
  std::unique_ptr<Slots> m_slots;
  std::u16string m_afresh;
};

}  // namespace tonarik
