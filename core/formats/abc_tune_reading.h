#pragma once
// The reading of one ABC tune, shared by the tune reader's two files: the
// fields, voices and music's dispatch (abc_tune_reader.cpp) and the notes,
// chords, lengths, tuplets and bars (abc_tune_notes.cpp).

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abc_fields.h"
#include "abc_played_items.h"
#include "abc_text.h"
#include "melody_voice.h"

namespace tonarik::abc {

inline constexpr double DefaultUnit = 1.0 / 8;  // of a whole note
inline constexpr double DefaultTempo = 120;

// Semitones above C of the letters C D E F G A B (index 0-6).
inline constexpr std::array<int, 7> LetterSemitone = {0, 2, 4, 5, 7, 9, 11};

struct SkippedCharacter {
  int line = 0;
  int column = 0;
  int count = 0;
};

inline bool IsAccidentalOrLetter(char c) { return c == '^' || c == '_' || c == '=' || AbcLetterIndex(c); }

// One tune's reading, from its first line to its end.
class TuneReader {
 public:
  TuneReader(const std::vector<AbcLine>& lines, std::size_t first, std::size_t end)
      : m_lines(lines), m_first(first), m_end(end) {}

  MelodyVoice read();

 private:
  // Whether the music read now is the first voice's.
  bool ours() const { return !m_firstVoice || m_voice == *m_firstVoice; }

  void endHeader();

  void fieldLine(std::string_view text);

  void field_(char field, std::string_view value);

  void meter(std::string_view value);

  void voiceField(std::string_view value);

  void tempo(std::string_view value);

  void music(std::string_view text);

  // Another voice's music; only an inline [V:…] can bring the first back.
  void otherVoice(std::size_t& i);

  // What takes no time and is passed over: blanks, chord symbols,
  // decorations, grace notes (counted). Whether there was one at `i`.
  bool skippedMark(std::size_t& i);

  // Tuplets, bars, endings, inline fields, an overlaid voice. Whether there
  // was one at `i`.
  bool structure(std::size_t& i);

  // Notes, chords, rests and ties; anything else is skipped and reported.
  void sound(std::size_t& i);

  void tieLast();

  // ^ _ = accidentals, the letter, octave marks, the length; the pitch and
  // the beats, or nothing when the accidentals lead to no letter.
  std::optional<std::pair<int, double>> noteAt(std::size_t& i);

  // "2", "/2", "/", "//", "3/2": the multiple of the unit length.
  double length(std::size_t& i);

  // [CEG]2: the chord's top note, for the length of its first note.
  void chord(std::size_t& i);

  // What may follow a note, a chord or a rest: a tie, a broken rhythm.
  void after(std::size_t& i);

  // (3 or (p:q:r: the next r notes take q/p of their length.
  void tuplet(std::size_t& i);

  void bar(std::size_t& i);

  void ending(std::size_t& i);

  void addItem(AbcItem item);

  void tooLong();

  void skipped(std::size_t index);

  void warn(std::size_t index, std::u16string_view text);

  MelodyVoice voice();

  // Grace notes are told once, by their own line; each character skipped
  // by one line with its first place and count.
  void addSkippedWarnings(MelodyVoice& voice) const;

  const std::vector<AbcLine>& m_lines;
  std::size_t m_first;
  std::size_t m_end;
  const AbcLine* m_line = nullptr;
  std::string_view m_text;
  bool m_header = true;

  double m_unit = DefaultUnit;
  bool m_unitSet = false;
  double m_meter = 1;
  std::optional<double> m_firstMeter;  // of whole notes, for the bar the report counts in
  AbcKey m_key;
  std::map<int, int> m_bar;  // accidentals of this bar by octave * 7 + letter
  std::optional<double> m_tempo;
  bool m_tempoChangeWarned = false;

  std::string m_voice = "1";
  std::optional<std::string> m_firstVoice;
  bool m_skipToBar = false;
  bool m_inText = false;  // between %%begintext and %%endtext

  AbcPlayedItems m_items;
  double m_nextFactor = 1;
  double m_tupletFactor = 1;
  int m_tupletLeft = 0;
  bool m_tooLongWarned = false;

  int m_graceNotes = 0;
  int m_chordsReduced = 0;
  std::array<SkippedCharacter, 128> m_skipped{};
  std::vector<std::u16string> m_warnings;
};

}  // namespace tonarik::abc
