#pragma once
// The words the phone check tells a difference in: what the user most
// likely pressed instead of the code's keys.

#include <cstdint>
#include <string>
#include <string_view>

#include "expected_entries.h"

namespace tonarik {

inline constexpr std::u16string_view ArrowForgotten = u"→ を押し忘れたようです";
inline constexpr std::u16string_view NoteMissing = u"この音符が抜けています";
inline constexpr std::u16string_view NoteTwice = u"この音符を二度入れたようです";
inline constexpr std::u16string_view RestMissing = u"この休符が抜けています";
inline constexpr std::u16string_view RestTwice = u"この休符を二度入れたようです";
inline constexpr std::u16string_view ExtraNote = u"この音符の前に、コードにない音が聞こえます";

// 「3×2 のところを 3×3 と押したようです」 for a note heard at `heard`
// (from C3, one of the phone's semitones): the same key more or fewer
// times where one gives it, else the key that does.
std::u16string PitchMessage(const ExpectedEntry& entry, int heard);

// 「* が一つ足りないようです」 or 「* が一つ多いようです」 when `heard` is a
// star more or less than `written` (LengthTable indexes), else both
// lengths named.
std::u16string LengthMessage(std::int16_t written, std::int16_t heard);

}  // namespace tonarik
