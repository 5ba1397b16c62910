#pragma once
// The typing guide's bookkeeping, plain values only: which entry it stands
// on after an edit, which of the reader's problems it tells at an entry, and
// how many presses lie before each entry.

#include <cstdint>
#include <span>
#include <vector>

#include "code_reader.h"
#include "key_presses.h"

namespace tonarik {

// The entry the guide stands on once `before` has become `after` by an edit
// of the text: the same entry where it is untouched (in the unchanged part
// before the edit, or after it, shifted), else the nearest one at the place
// of the edit. -1 when `after` has no entry; a guide on no entry (-1) comes
// to the first.
int EntryAfterEdit(std::span<const CodeEntry> before, std::span<const CodeEntry> after, int current);

// For each entry, the index of the first problem the guide tells there, or
// -1: a problem belongs to the entry that ends at or after its start, and
// problems after the last entry belong to the last one.
std::vector<int> FirstProblemOfEntries(const CodeReading& reading);

// For each entry, the presses of all entries before it; one more element at
// the end holds the presses of the whole code.
std::vector<std::int64_t> PressesBefore(std::span<const EntryPresses> entries);

}  // namespace tonarik
