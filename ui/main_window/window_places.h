#pragma once
// Where the piano roll and the typing guide stood, and whether they were
// open, kept in the state folder when the main window goes so that the next
// start brings them back as they were.

#include <QRect>
#include <QString>
#include <map>
#include <optional>

namespace tonarik {

struct WindowPlace {
  bool open = false;
  QRect geometry;  // the frame's inside, in screen coordinates

  bool operator==(const WindowPlace&) const = default;
};

// By the windows' object names ("PianoRoll", "TypingGuide").
using WindowPlaces = std::map<QString, WindowPlace>;

// What `folder` holds; empty when nothing was kept or it cannot be read.
WindowPlaces ReadWindowPlaces(const QString& folder);
// Nothing, or why it could not be written.
std::optional<QString> WriteWindowPlaces(const QString& folder, const WindowPlaces& places);

}  // namespace tonarik
