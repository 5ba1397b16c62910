#pragma once
// MusicXML scores, as score editors save them (partwise; .musicxml and .xml
// as text, .mxl zipped), read into one voice for each part: its first voice;
// chords to their top note; tied notes joined; dots, tuplets, rests, whole-
// measure rests, backup and forward as the time they take; the sounding
// pitch of a transposing instrument; the first tempo (a <sound tempo> or a
// metronome mark). Grace notes take no time and are skipped and counted;
// notes of tuplets are counted, since fitting rounds them to the 16th grid.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cancel_token.h"
#include "expected.h"
#include "melody_part.h"

namespace tonarik {

// The largest score read: the file as it is, and the score inside a .mxl.
inline constexpr std::size_t LargestScoreBytes = 16 * 1024 * 1024;

// The parts in the order of the score's part list; a part without notes is
// listed too. The error is one line that says where ("3行5列: …" for the
// XML, the entry's name for a zip).
// A stop asked of `cancel` throws WorkCancelled.
Expected<std::vector<MelodyPart>, std::u16string> ReadMusicXml(std::string_view bytes, CancelCheck cancel = {});

// Whether the bytes are a zip archive (a .mxl) rather than XML text.
bool IsZipArchive(std::string_view bytes);

}  // namespace tonarik
