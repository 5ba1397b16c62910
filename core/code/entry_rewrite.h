#pragma once
// One edit of the melody as one edit of the code text: entries i…j of a
// read code replaced by new notes, written press by press as the enter
// button writes them, with the text around them kept as it is.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "code_note.h"
#include "code_reader.h"
#include "note_composer.h"

namespace tonarik {

// One replacement of one range of the text, in UTF-16 code units.
struct TextReplacement {
  std::size_t position = 0;  // where the replaced range starts
  std::size_t removed = 0;   // how many code units it covers
  std::u16string inserted;
  std::int32_t lastPitch = NoLastPitch;  // the pitch of the text's last entry after the edit

  bool operator==(const TextReplacement&) const = default;
};

// Entries `first`…`last` of `entries` (what ReadCode gave for `text`)
// replaced by `notes`; `last` < `first` inserts before entry `first`
// (after the last entry when `first` is their count). Indexes outside the
// entries are taken as the nearest inside.
//
// The new notes are composed as the enter button composes them, and "→　　"
// stands at each join exactly where a pitch follows itself: a neighbour
// whose pitch now equals the new note's gains the arrow, one that no longer
// does loses it. Everything else around the entries (line breaks typed by
// hand, parts the reader could not take) stays as it is; between new notes
// that take the places of as many old ones, so does the text between them.
TextReplacement RewriteEntries(std::u16string_view text, std::span<const CodeEntry> entries, int first, int last,
                               std::span<const CodeNote> notes);

// `text` with `replacement` made.
std::u16string Replaced(std::u16string_view text, const TextReplacement& replacement);

}  // namespace tonarik
