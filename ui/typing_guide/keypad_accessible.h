#pragma once
// The typing guide's keypad for screen readers: a list of its keys, each
// read by its label and, when lit, its count and place in the order
// (「3、2 回、1 番目」).

namespace tonarik {

// Makes every KeypadWidget answer with that list; once per program.
void InstallKeypadAccessibility();

}  // namespace tonarik
