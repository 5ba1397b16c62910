#pragma once
// The four choice tables. An entry's position is its index, and the code
// composer encodes a note by these indexes, so the order is part of the
// code format: never sort or reorder them.

#include <array>
#include <cstdint>
#include <string_view>

namespace tonarik {

inline constexpr std::array<std::u16string_view, 8> PitchTable = {u"ド", u"レ", u"ミ", u"ファ",
                                                                  u"ソ", u"ラ", u"シ", u"休"};

inline constexpr std::array<std::u16string_view, 8> LengthTable = {u"4分", u"付点8分", u"8分", u"16分",
                                                                   u"全",  u"付点2分", u"2分", u"付点4分"};

inline constexpr std::array<std::u16string_view, 2> SharpTable = {u"#なし", u"#あり"};

inline constexpr std::array<std::u16string_view, 3> RegisterTable = {u"中音域", u"低音域", u"高音域"};

// Pitch indexes with a meaning of their own.
inline constexpr std::int16_t PitchMi = 2;
inline constexpr std::int16_t PitchTi = 6;
inline constexpr std::int16_t PitchRest = 7;

// The text at `index`, or an empty text for any index outside the table
// (a list without a selection reports -1).
template <std::size_t N>
constexpr std::u16string_view EntryText(const std::array<std::u16string_view, N>& table, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[static_cast<std::size_t>(index)]
                                                           : std::u16string_view{};
}

}  // namespace tonarik
