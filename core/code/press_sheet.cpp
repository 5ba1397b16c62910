// The rows and texts of the printed sheet of a code.
#include "press_sheet.h"

#include "decimal_text.h"
#include "key_presses.h"
#include "note_tables.h"

namespace tonarik {
namespace {

constexpr std::u16string_view NameSeparator = u" ";
constexpr std::u16string_view SummaryGap = u"　";
constexpr std::u16string_view TempoLead = u"テンポ ";
constexpr std::u16string_view CountsOpen = u"（音符 ";
constexpr std::u16string_view CountsBetween = u"・休符 ";
constexpr std::u16string_view CountsClose = u"）";
constexpr std::u16string_view PressesLead = u"押す回数 ";
constexpr std::u16string_view PressesUnit = u" 回";
constexpr std::u16string_view PageUnit = u" ページ";
constexpr std::u16string_view PageOf = u" / ";
constexpr std::u16string_view TrailingBlanks = u"\u3000 ";
constexpr std::u16string_view FolderSeparators = u"/\\";
constexpr std::u16string_view UntitledTitle = u"無題";

std::u16string WithoutTrailingBlanks(std::u16string text) {
  const auto end = text.find_last_not_of(TrailingBlanks);
  text.erase(end == std::u16string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

std::vector<SheetRow> SheetRows(std::span<const CodeNote> notes) {
  const std::vector<EntryPresses> presses = EntryPressesOf(notes);
  std::vector<SheetRow> rows;
  rows.reserve(notes.size());
  std::int64_t total = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const CodeNote& note = notes[i];
    const bool rest = note.pitchIndex == PitchRest;
    total += presses[i].count;
    rows.push_back({static_cast<std::int64_t>(i + 1), std::u16string(EntryText(PitchTable, note.pitchIndex)),
                    rest ? u"" : std::u16string(EntryText(RegisterTable, note.registerIndex)),
                    rest ? u"" : std::u16string(EntryText(SharpTable, note.sharpIndex)),
                    std::u16string(EntryText(LengthTable, note.lengthIndex)), WithoutTrailingBlanks(presses[i].code),
                    SpelledPresses(presses[i].presses), total});
  }
  return rows;
}

std::u16string EntryName(const CodeNote& note) {
  std::u16string name(EntryText(PitchTable, note.pitchIndex));
  if (note.pitchIndex != PitchRest) {
    if (note.sharpIndex != 0) {
      name += NameSeparator;
      name += EntryText(SharpTable, note.sharpIndex);
    }
    name += NameSeparator;
    name += EntryText(RegisterTable, note.registerIndex);
  }
  name += NameSeparator;
  name += EntryText(LengthTable, note.lengthIndex);
  return name;
}

EntryCounts CountEntries(std::span<const CodeNote> notes) {
  EntryCounts counts;
  for (const CodeNote& note : notes) ++(note.pitchIndex == PitchRest ? counts.rests : counts.notes);
  return counts;
}

std::u16string EntryCountText(EntryCounts counts) {
  std::u16string text = DecimalText(counts.notes + counts.rests);
  text += CountsOpen;
  text += DecimalText(counts.notes);
  text += CountsBetween;
  text += DecimalText(counts.rests);
  text += CountsClose;
  return text;
}

std::u16string SheetSummary(int tempoBpm, EntryCounts entries, std::int64_t presses) {
  std::u16string text(TempoLead);
  text += DecimalText(tempoBpm);
  text += SummaryGap;
  text += EntryCountText(entries);
  text += SummaryGap;
  text += PressesLead;
  text += DecimalText(presses);
  text += PressesUnit;
  return text;
}

std::u16string SheetTitleFromFileName(std::u16string_view path) {
  const auto folderEnd = path.find_last_of(FolderSeparators);
  std::u16string_view name = folderEnd == std::u16string_view::npos ? path : path.substr(folderEnd + 1);
  // ".txt" alone is a name without extension, as in a hidden file's.
  if (const auto dot = name.rfind(u'.'); dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return name.empty() ? std::u16string(UntitledTitle) : std::u16string(name);
}

std::u16string SheetPageNumber(int page, int pages) {
  std::u16string text = DecimalText(page);
  text += PageOf;
  text += DecimalText(pages);
  text += PageUnit;
  return text;
}

}  // namespace tonarik
