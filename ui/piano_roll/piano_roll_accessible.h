#pragma once
// The piano roll for screen readers: a list of its entries, each read as
// 「3 番目、ミ 低音域 付点8分」, selected by its press action and moved a
// semitone by its increase and decrease actions, as a drag moves it.

namespace tonarik {

// Makes every PianoRollView answer with that list; once per program.
void InstallPianoRollAccessibility();

}  // namespace tonarik
