// Notes from outside the lists turned into code, press by press, through the composer.
#include "entry_composer.h"

#include <array>
#include <memory>
#include <optional>
#include <tuple>

#include "note_composer.h"
#include "note_tables.h"

namespace tonarik {
namespace {

struct ComposedNote {
  std::u16string text;
  std::int32_t lastPitch;
};

constexpr std::size_t Pitches = PitchTable.size(), Sharps = SharpTable.size(), Registers = RegisterTable.size(),
                      Lengths = LengthTable.size();

std::optional<std::size_t> MemoIndex(const CodeNote& note, bool repeatsPitch) {
  const auto in = [](std::int16_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
  };
  if (!in(note.pitchIndex, Pitches) || !in(note.sharpIndex, Sharps) || !in(note.registerIndex, Registers) ||
      !in(note.lengthIndex, Lengths))
    return std::nullopt;
  const auto at = [](std::int16_t index) { return static_cast<std::size_t>(index); };
  return (((at(note.pitchIndex) * Sharps + at(note.sharpIndex)) * Registers + at(note.registerIndex)) * Lengths +
          at(note.lengthIndex)) *
             2 +
         (repeatsPitch ? 1 : 0);
}

ComposedNote ComposeOne(const CodeNote& note, bool codeTextEmpty, std::int32_t lastPitch) {
  NoteEntry entry = ComposeNote(NoteChoiceOf(note), 0, codeTextEmpty, lastPitch);
  ComposedNote composed{{}, entry.lastPitch};
  for (const std::u16string& piece : entry.pieces) composed.text += piece;
  return composed;
}

}  // namespace

struct EntryMemo::Slots {
  std::array<std::optional<ComposedNote>, Pitches * Sharps * Registers * Lengths * 2> composed;
};

std::size_t EntryMemo::slotCount() { return std::tuple_size_v<decltype(Slots::composed)>; }

EntryMemo::EntryMemo() : m_slots(std::make_unique<Slots>()) {}
EntryMemo::~EntryMemo() = default;

std::size_t EntryMemo::slotOf(const CodeNote& note, bool atStart, std::int32_t lastPitch) {
  if (atStart) return NoSlot;
  return MemoIndex(note, static_cast<std::int32_t>(note.pitchIndex) == lastPitch).value_or(NoSlot);
}

EntryMemo::Entry EntryMemo::entry(const CodeNote& note, bool atStart, std::int32_t lastPitch) {
  const std::size_t slot = slotOf(note, atStart, lastPitch);
  if (slot == NoSlot) {
    ComposedNote one = ComposeOne(note, atStart, lastPitch);
    m_afresh = std::move(one.text);
    return {m_afresh, one.lastPitch, NoSlot};
  }
  std::optional<ComposedNote>& memo = m_slots->composed[slot];
  if (!memo) memo = ComposeOne(note, false, lastPitch);
  return {memo->text, memo->lastPitch, slot};
}

ComposedCode ComposeEntries(std::span<const CodeNote> notes, bool codeTextEmpty, std::int32_t lastPitch) {
  ComposedCode composed;
  // Most entries take five characters ("1　　" and its blanks) or a few more.
  composed.text.reserve(notes.size() * 6);
  EntryMemo memo;
  for (const CodeNote& note : notes) {
    const EntryMemo::Entry entry = memo.entry(note, codeTextEmpty && composed.text.empty(), lastPitch);
    composed.text += entry.text;
    lastPitch = entry.lastPitch;
  }
  composed.lastPitch = lastPitch;
  return composed;
}

}  // namespace tonarik
