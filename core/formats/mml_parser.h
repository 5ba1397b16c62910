#pragma once
// The MML reader's parser, shared by its files: mml_parser.cpp reads the
// text into parts (comments, ";" and the voices on consecutive lines),
// mml_commands.cpp the commands of one part.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cancel_token.h"
#include "expected.h"
#include "melody_voice.h"
#include "text_melody_reading.h"

namespace tonarik {

// Parts beyond this many are not read: far beyond any file of voices, and
// it keeps a file of millions of ";" from costing minutes.
inline constexpr std::size_t MostMmlParts = 1000;
// Loops multiply notes; this keeps "[[[[c]99]99]99]99" within any melody,
// in all parts together.
inline constexpr std::size_t MostMmlNotes = 200000;

// Where a skipped command was first seen, and how often.
struct MmlFirstSeen {
  int line = 0;
  int column = 0;
  int count = 0;
};

// Where a loop "[" was opened, and its ":" (the last pass ends there).
struct MmlLoop {
  std::size_t firstNote = 0;
  double startTime = 0;
  std::optional<std::pair<std::size_t, double>> lastPassEnd;
};

enum class MmlLast { Nothing, Note, Rest };

// What one part has read, and the settings it reads on with.
struct MmlPartState {
  MelodyVoice voice;
  int octave = 4;            // o4 holds A4 = 440 Hz
  double defaultLength = 1;  // in beats
  double time = 0;           // where the next note starts, in beats
  MmlLast last = MmlLast::Nothing;
  bool tieWanted = false;
  int tieLine = 0;
  int tieColumn = 0;
  std::vector<std::pair<std::u16string, MmlFirstSeen>> skipped;  // in the order first seen
  std::vector<MmlLoop> loops;
  int loopLine = 0;
  int loopColumn = 0;
};

class MmlParser {
 public:
  // A stop asked of `cancel` throws WorkCancelled out of readParts().
  explicit MmlParser(std::string_view text, CancelCheck cancel = {});

  // Every part, or the first error. The first tempo of any part is the
  // tempo of all, since the parts play together.
  Expected<std::vector<MelodyVoice>, TextReadError> readParts();

  // The place of each ";" that starts a part after the first.
  const std::vector<std::pair<int, int>>& partStarts() const { return m_partStarts; }

 private:
  // mml_parser.cpp: the text into parts.
  bool comment(bool lineStart);
  void skipLine();
  void toPartOfLine();
  void endPart(MmlPartState& part);
  void skip(std::u16string name, int line, int column);
  void warn(int line, int column, std::u16string_view text);

  // mml_commands.cpp: one part's commands.
  std::optional<TextReadError> command(char c);
  std::optional<TextReadError> lengthCommand();
  std::optional<TextReadError> octaveCommand(char c, int line, int column);
  std::optional<TextReadError> tempoCommand(int line, int column);
  std::optional<TextReadError> tieCommand(int line, int column);
  std::optional<TextReadError> loopCommand(char c, int line, int column);
  bool playModeCommand(int line, int column);
  std::optional<TextReadError> otherCommand(char c, int line, int column);
  std::optional<TextReadError> loopEnd(int line, int column);
  std::optional<TextReadError> rest();
  std::optional<TextReadError> noteNumber(int line, int column);
  std::optional<TextReadError> note(int semitone);
  std::optional<TextReadError> addNote(int pitch, double beats, int line, int column);
  std::optional<TextReadError> extend(int line, int column, std::u16string_view sign);
  std::optional<std::variant<double, TextReadError>> explicitLength();
  std::variant<double, TextReadError> lengthOrDefault();
  double dotted(double beats);
  void skipArgument();

  TextCursor m_cursor;
  std::vector<MmlPartState> m_parts;  // every part begun, the one at work among them
  std::size_t m_current = 0;
  std::vector<std::int16_t> m_voiceOfLine;  // the voices on consecutive lines: each line's part; else empty
  int m_lineOfPart = 0;                     // the line whose part is at work, for the voices on lines
  bool m_partsCut = false;                  // more parts than MostMmlParts
  std::size_t m_noteCount = 0;              // in all parts, against MostMmlNotes
  std::optional<int> m_tempo;
  bool m_tempoChangeWarned = false;
  std::vector<std::pair<int, int>> m_partStarts;
  CancelCheck m_cancel;

  MmlPartState& part() { return m_parts[m_current]; }
};

}  // namespace tonarik
