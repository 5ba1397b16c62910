#pragma once
// The set-up the program does once before its first window.

class QApplication;

namespace tonarik {

// What the program sets up once before its first window: resources, font
// substitutes for the Japanese faces, Qt's own Japanese translations.
void SetUpApplication(QApplication& app);

}  // namespace tonarik
