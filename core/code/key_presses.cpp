// The phone's key presses of each token, entry and code.
#include "key_presses.h"

#include <algorithm>

#include "decimal_text.h"
#include "entry_composer.h"
#include "note_composer.h"

namespace tonarik {
namespace {

constexpr char16_t Times = u'×';
constexpr std::u16string_view SpelledTimes = u" を";
constexpr std::u16string_view SpelledUnit = u"回";
constexpr std::u16string_view SpelledSeparator = u"、";
// No key of a code is pressed more than 7 times; a longer digit run after ×
// stops counting here instead of overflowing.
constexpr int CountCeiling = 1000;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsKey(char16_t c) { return IsDigit(c) || c == StarKey || c == CursorKey; }

}  // namespace

std::vector<KeyPress> PressesOfCode(std::u16string_view code) {
  std::vector<KeyPress> presses;
  std::size_t i = 0;
  while (i < code.size()) {
    const char16_t c = code[i++];
    const bool countFollows = i < code.size() && code[i] == Times;
    if (c == Times) {
      // A count that follows no key presses nothing, its digits included.
      while (i < code.size() && IsDigit(code[i])) ++i;
      continue;
    }
    if (!IsKey(c)) continue;
    KeyPress press{c, 1};
    if (countFollows && i + 1 < code.size() && IsDigit(code[i + 1])) {
      ++i;
      int count = 0;
      while (i < code.size() && IsDigit(code[i])) {
        count = std::min(count * 10 + (code[i] - u'0'), CountCeiling);
        ++i;
      }
      press.count = count;
    }
    presses.push_back(press);
  }
  return presses;
}

EntryPresses EntryPressesAfter(const CodeNote& note, std::int32_t lastPitch) {
  ComposedCode composed = ComposeEntries({&note, 1}, lastPitch == NoLastPitch, lastPitch);
  EntryPresses entry{std::move(composed.text), {}, 0};
  entry.presses = PressesOfCode(entry.code);
  for (const KeyPress& press : entry.presses) entry.count += press.count;
  return entry;
}

std::vector<int> EntryPressCounts(std::span<const CodeNote> notes, std::int32_t lastPitch) {
  // An entry's presses depend on its note and the pitch before it only, so
  // each pair is composed once: a few hundred compositions for any code.
  constexpr int Pitches = 8, Sharps = 2, Registers = 3, Lengths = 8, LastPitches = NoLastPitch + 1;
  std::vector<int> memo(static_cast<std::size_t>(Pitches * Sharps * Registers * Lengths * LastPitches), -1);
  std::vector<int> counts;
  counts.reserve(notes.size());
  for (const CodeNote& note : notes) {
    const bool inTables = note.pitchIndex >= 0 && note.pitchIndex < Pitches && note.sharpIndex >= 0 &&
                          note.sharpIndex < Sharps && note.registerIndex >= 0 && note.registerIndex < Registers &&
                          note.lengthIndex >= 0 && note.lengthIndex < Lengths && lastPitch >= 0 &&
                          lastPitch < LastPitches;
    if (!inTables) {
      counts.push_back(EntryPressesAfter(note, lastPitch).count);
      lastPitch = ComposeEntries({&note, 1}, false, lastPitch).lastPitch;
    } else {
      const auto slot = static_cast<std::size_t>(
          (((lastPitch * Pitches + note.pitchIndex) * Sharps + note.sharpIndex) * Registers + note.registerIndex) *
              Lengths +
          note.lengthIndex);
      if (memo[slot] < 0) memo[slot] = EntryPressesAfter(note, lastPitch).count;
      counts.push_back(memo[slot]);
      // A note of the tables leaves its own pitch for the next to follow.
      lastPitch = note.pitchIndex;
    }
  }
  return counts;
}

std::vector<EntryPresses> EntryPressesOf(std::span<const CodeNote> notes) {
  std::vector<EntryPresses> entries;
  entries.reserve(notes.size());
  std::int32_t lastPitch = NoLastPitch;
  for (const CodeNote& note : notes) {
    ComposedCode composed = ComposeEntries({&note, 1}, entries.empty(), lastPitch);
    lastPitch = composed.lastPitch;
    EntryPresses entry{std::move(composed.text), {}, 0};
    entry.presses = PressesOfCode(entry.code);
    for (const KeyPress& press : entry.presses) entry.count += press.count;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::int64_t TotalPresses(std::span<const EntryPresses> entries) {
  std::int64_t total = 0;
  for (const EntryPresses& entry : entries) total += entry.count;
  return total;
}

std::u16string CompactPresses(std::span<const KeyPress> presses) {
  std::u16string text;
  for (const KeyPress& press : presses) {
    if (!text.empty()) text += u' ';
    text += press.key;
    if (press.count != 1) {
      text += Times;
      text += DecimalText(press.count);
    }
  }
  return text;
}

std::u16string SpelledPresses(std::span<const KeyPress> presses) {
  std::u16string text;
  for (const KeyPress& press : presses) {
    if (!text.empty()) text += SpelledSeparator;
    text += press.key;
    text += SpelledTimes;
    text += DecimalText(press.count);
    text += SpelledUnit;
  }
  return text;
}

}  // namespace tonarik
