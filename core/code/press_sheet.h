#pragma once
// The printed sheet of a code (着メロ譜): one row per entry with its names,
// its code and its presses, and the texts around the table. The pages are
// drawn elsewhere; everything they say comes from here.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_note.h"

namespace tonarik {

// What a sheet is made of: its title, the tempo it names and the entries.
struct SheetDocument {
  std::u16string title;
  int tempoBpm = 120;
  std::vector<CodeNote> notes;

  bool operator==(const SheetDocument&) const = default;
};

struct SheetRow {
  std::int64_t number = 0;      // from 1
  std::u16string pitch;         // ド … シ, 休
  std::u16string registerName;  // empty for the rest
  std::u16string semitone;      // empty for the rest
  std::u16string length;
  std::u16string code;            // the entry's code without the blanks after it
  std::u16string presses;         // "3 を2回、* を1回"
  std::int64_t runningTotal = 0;  // presses from the first entry to this one

  bool operator==(const SheetRow&) const = default;
};

// The table's heading, one text per column of SheetRow in its order.
inline constexpr std::array<std::u16string_view, 8> SheetColumns = {u"番号", u"音名",   u"音域",   u"半音",
                                                                    u"長さ", u"コード", u"押し方", u"累計"};

std::vector<SheetRow> SheetRows(std::span<const CodeNote> notes);

// "ファ #あり 高音域 16分", "ミ 低音域 付点8分", "休 全": an entry as the
// typing guide names it (a sharp only where there is one).
std::u16string EntryName(const CodeNote& note);

// How many of a code's entries are notes and how many rests.
struct EntryCounts {
  std::int64_t notes = 0;
  std::int64_t rests = 0;

  bool operator==(const EntryCounts&) const = default;
};

EntryCounts CountEntries(std::span<const CodeNote> notes);

// "311（音符 197・休符 114）": the entries, then the notes and rests among
// them, as the typing guide and the printed sheet both say it.
std::u16string EntryCountText(EntryCounts counts);

// The line under the title: "テンポ 120　51（音符 40・休符 11）　押す回数 140 回".
std::u16string SheetSummary(int tempoBpm, EntryCounts entries, std::int64_t presses);

// The title a sheet takes from its code file's name: the name without its
// folders and its last extension ("/曲/さくら.txt" is "さくら"); a code
// never saved is "無題".
std::u16string SheetTitleFromFileName(std::u16string_view path);

// "2 / 5 ページ"
std::u16string SheetPageNumber(int page, int pages);

}  // namespace tonarik
