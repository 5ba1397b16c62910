#pragma once
// A code's entries as a MusicXML score (.musicxml), and the same compressed
// (.mxl) where the build has a zip library.

#include <span>
#include <string>

#include "expected.h"
#include "score_writing.h"

namespace tonarik {

// One part in 4/4 and C major, divisions of a 16th note, the tempo as a
// metronome mark with its sound, the title as the work's title. Notes
// crossing a bar line are split there and tied; the report counts them.
ScoreFile WriteMusicXml(std::span<const CodeNote> notes, const ScoreSettings& settings);

// Whether this build writes .mxl files.
bool CanWriteCompressedMusicXml();

// The score as a compressed MusicXML file: a zip holding the score and the
// container that names it. Fails only where the build has no zip library or
// the library fails; the reason is in Japanese.
Expected<ScoreFile, std::string> WriteCompressedMusicXml(std::span<const CodeNote> notes,
                                                         const ScoreSettings& settings);

}  // namespace tonarik
