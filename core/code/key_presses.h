#pragma once
// The phone's key presses of a code: for each token of an entry, the key and
// how many times to press it, in the order the user presses them, and the
// presses each entry and the whole code cost.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_note.h"
#include "note_composer.h"

namespace tonarik {

// The keys a code uses: the digits, the star and the cursor key.
inline constexpr char16_t StarKey = u'*';
inline constexpr char16_t CursorKey = u'→';

struct KeyPress {
  char16_t key = u'0';  // u'0'-u'9', StarKey or CursorKey
  int count = 1;        // how many times in a row

  bool operator==(const KeyPress&) const = default;
};

struct EntryPresses {
  std::u16string code;            // the entry as the composer writes it, its → included
  std::vector<KeyPress> presses;  // in the order to press them
  int count = 0;                  // every press of the entry

  bool operator==(const EntryPresses&) const = default;
};

// The presses of the tokens of `code`, in order: "3×2" is key 3 pressed
// twice, a bare digit its key once, "*" the star key once and "*×k" k times,
// "→" the cursor key once. The blanks between tokens cost nothing, and so
// does anything that is no key.
std::vector<KeyPress> PressesOfCode(std::u16string_view code);

// Each entry of a code from its start, written as the composer writes it
// after the entry before, so a repeated pitch gets its → even where a hand
// edit left it out: these are the keys the phone needs.
std::vector<EntryPresses> EntryPressesOf(std::span<const CodeNote> notes);

// One entry's presses, written as the composer writes it after an entry of
// pitch `lastPitch` (NoLastPitch: the first entry of the code).
EntryPresses EntryPressesAfter(const CodeNote& note, std::int32_t lastPitch);

// The press counts of EntryPressesOf(notes), for notes that follow an entry
// of pitch `lastPitch`, without writing each entry out.
std::vector<int> EntryPressCounts(std::span<const CodeNote> notes, std::int32_t lastPitch);

// Every press of `entries` together.
std::int64_t TotalPresses(std::span<const EntryPresses> entries);

// "→ 3×2 *": each press as KEY or KEY×COUNT, one space apart.
std::u16string CompactPresses(std::span<const KeyPress> presses);

// "→ を1回、3 を2回、* を1回": each press in words, for a printed sheet.
std::u16string SpelledPresses(std::span<const KeyPress> presses);

}  // namespace tonarik
