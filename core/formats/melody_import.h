#pragma once
// Bringing a melody file in, the one pipeline of the window and the tool:
// the format's reader, the choice of a MIDI track, the voice, the fitting to
// the phone. The callers keep only how they ask and how they show.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio_file.h"
#include "cancel_token.h"
#include "code_note.h"
#include "expected.h"
#include "file_formats.h"
#include "melody_fitting.h"
#include "midi_reader.h"
#include "pitch_tracker.h"

namespace tonarik {

// A line and a column of a text file, both from 1.
struct TextPlace {
  int line = 1;
  int column = 1;

  bool operator==(const TextPlace&) const = default;
};

// Why an import gave no melody, and where in the file.
struct ImportFailure {
  std::u16string message;                 // what is wrong; a MIDI file's byte offset is in its words
  std::optional<std::size_t> byteOffset;  // a MIDI file's byte the reader stopped at
  std::optional<TextPlace> textPlace;     // a text melody's place, not in the words
  bool cancelled = false;                 // the user chose no track: nothing to tell

  bool operator==(const ImportFailure&) const = default;
};

// What a file holds several of, for the user to choose one.
enum class MelodyChoiceKind {
  Track,  // a MIDI file's tracks
  Part,   // a score's parts, an MML file's parts
  Tune,   // an ABC file's tunes, by their X: numbers
};

// One track, part or tune as the chooser lists it.
struct MelodyChoice {
  int number = 0;             // the track or part from 1, the tune's X:
  std::u16string name;        // the track's or part's name, the tune's title
  std::u16string instrument;  // its General MIDI or score instrument, "" when none
  bool drums = false;
  std::size_t noteCount = 0;  // the notes it holds (a MIDI track's all, a part's or tune's first voice)
  int lowestPitch = 0;        // MIDI note numbers, when it has notes
  int highestPitch = 0;

  bool operator==(const MelodyChoice&) const = default;
};

struct ImportedMelody {
  std::vector<CodeNote> notes;  // fitted to the phone, in order
  FittingReport report;         // what had to change, and the tempo found in the file
  int tempoBpm = 120;           // the tempo to play it at: the report's, by PlayableTempoBpm

  bool operator==(const ImportedMelody&) const = default;
};

struct MelodyChoices {
  MelodyChoiceKind kind = MelodyChoiceKind::Track;
  std::vector<MelodyChoice> choices;  // every one the file holds, in its order
  int proposed = 0;                   // the one a person would pick (0: none has notes)
  // The melody that choosing `number` would import, fitted as the import
  // fits it, so the user can hear it first; valid during the chooser's call.
  std::function<Expected<ImportedMelody, ImportFailure>(int number)> melodyOf;
};

// Given what a file holds several of and the one an import would take, the
// number to read, or why none: the window asks the user, the tool takes
// --track or --tune. Called only for the formats that hold several.
using MelodyChooser = std::function<Expected<int, ImportFailure>(const MelodyChoices& choices)>;

// How a recording is brought in: the tempo its rhythm goes onto, or nothing
// to estimate it from the notes; and how far the analysis is (false from
// it stops the analysis, and the import fails as cancelled).
struct RecordingChoices {
  std::optional<double> tempoBpm;
  ProgressCallback progress;
};

// What an import may ask of its caller, by the format read, and the stop
// its caller may ask of it (the import then fails as cancelled).
struct ImportChoices {
  MelodyChooser choose;        // a file that holds several tracks, parts or tunes
  RecordingChoices recording;  // a recording
  CancelCheck cancel;
};

// The melody in `bytes`, read as `format`. A new format is a reader of its
// own and one row in the table of readers behind this.
Expected<ImportedMelody, ImportFailure> ImportMelody(std::string_view bytes, MelodyFormat format,
                                                     const ImportChoices& choices);
inline Expected<ImportedMelody, ImportFailure> ImportMelody(std::string_view bytes, MelodyFormat format,
                                                            const MelodyChooser& choose) {
  return ImportMelody(bytes, format, ImportChoices{choose, {}, {}});
}

// The recording in the file at `path`, decoded block by block as it is read
// and never held whole, through the same analysis and fitting as a
// recording's bytes given to ImportMelody. The window and the tool read a
// recording so whenever they have its file; `choices.choose` is not asked.
Expected<ImportedMelody, ImportFailure> ImportRecordingFile(const std::filesystem::path& path,
                                                            const ImportChoices& choices);

// A recording made in the program (歌って入力), through the same analysis
// and fitting as a recording read from a file.
Expected<ImportedMelody, ImportFailure> ImportRecording(const MonoAudio& audio, const RecordingChoices& choices);

// A chooser that takes the proposed one, as an import without a question does.
Expected<int, ImportFailure> TakeProposed(const MelodyChoices& choices);

// By the extension, of any case: .mid and .midi, .mml, .rtttl, .musicxml,
// .xml and .mxl, .abc, and a recording's .wav .flac .ogg .opus .mp3. A .txt may
// be anything, so it names no format here.
std::optional<MelodyFormat> MelodyFormatOfFileName(std::string_view fileName);

// A text melody's bytes as the readers take them: UTF-8 as it is, and a file
// that is no valid UTF-8 read as code page 932, the other encoding a
// Japanese text file is saved in. Fails, with the reason, when the system
// has no converter for the code page.
Expected<std::string, std::string> MelodyTextAsUtf8(std::string_view bytes);

// The failure as one line for the window: "3行5列: <message>" for a text
// melody, the message alone otherwise.
std::u16string ImportFailureLine(const ImportFailure& failure);

}  // namespace tonarik
