// Writing a code's entries as ABC notation.
#include "abc_writer.h"

#include <array>

#include "score_bars.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr int BarsPerLine = 4;
constexpr int SixteenthsPerBeat = 4;

// The twelve semitones from C: the letter, and whether it takes a sharp.
constexpr std::array<std::pair<char, bool>, 12> Spelling = {{
    {'C', false},
    {'C', true},
    {'D', false},
    {'D', true},
    {'E', false},
    {'F', false},
    {'F', true},
    {'G', false},
    {'G', true},
    {'A', false},
    {'A', true},
    {'B', false},
}};

// A pitch as ABC writes it: upper case is the octave from C4, lower case
// the one from C5, and each "," or "'" one octave further.
void AppendPitch(std::string& text, int midiPitch, char letter) {
  const int octave = midiPitch / 12 - 1;
  if (octave >= 5) {
    text += static_cast<char>(letter - 'A' + 'a');
    text.append(static_cast<std::size_t>(octave - 5), '\'');
  } else {
    text += letter;
    text.append(static_cast<std::size_t>(4 - octave), ',');
  }
}

// A piece's length in sixteenths, 1-16, nothing for the unit.
void AppendLength(std::string& text, int sixteenths) {
  if (sixteenths == 1) return;
  if (sixteenths >= 10) text += static_cast<char>('0' + sixteenths / 10);
  text += static_cast<char>('0' + sixteenths % 10);
}

// A title as one header line.
std::string HeaderText(std::u16string_view title) {
  std::string text;
  for (char c : ToUtf8(title))
    if (c != '\r' && c != '\n') text += c;
  return text;
}

}  // namespace

ScoreFile WriteAbc(std::span<const CodeNote> notes, const ScoreSettings& settings) {
  const ScoreBars laid = LayOutBars(notes);
  ScoreFile file;
  std::string& out = file.bytes;
  // Room at once for the notes (a few bytes each) and the bar lines.
  out.reserve(128 + 6 * PieceCount(laid) + 4 * laid.bars.size());
  out += "X:1\nT:" + HeaderText(settings.title) + "\nM:4/4\nL:1/16\nQ:1/4=" + std::to_string(ScoreTempo(settings)) +
         "\nK:C\n";
  if (laid.bars.empty()) {
    out += "|]\n";
    return file;
  }
  for (std::size_t b = 0; b < laid.bars.size(); ++b) {
    // A sharp holds to the end of the bar, for the same letter in the same
    // octave or in every octave as readers differ: once a letter has had one,
    // every later note of that letter in the bar says "^" or "=".
    std::array<bool, 7> sharpened{};  // by letter, A-G
    for (std::size_t i = 0; i < laid.bars[b].size(); ++i) {
      const ScorePiece& piece = laid.bars[b][i];
      if (i > 0 && piece.start % SixteenthsPerBeat == 0) out += ' ';
      if (piece.midiPitch < 0) {
        out += 'z';
      } else {
        const auto [letter, sharp] = Spelling[static_cast<std::size_t>(piece.midiPitch % 12)];
        bool& had = sharpened[static_cast<std::size_t>(letter - 'A')];
        if (had) {
          out += sharp ? '^' : '=';
        } else if (sharp) {
          out += '^';
          had = true;
        }
        AppendPitch(out, piece.midiPitch, letter);
      }
      AppendLength(out, piece.sixteenths);
      if (piece.tieToNext) out += '-';
    }
    const bool last = b + 1 == laid.bars.size();
    out += last ? " |]\n" : (b % BarsPerLine == BarsPerLine - 1 ? " |\n" : " | ");
  }
  if (laid.notesAcrossBarLines > 0) file.report.push_back(AcrossBarLinesReport(laid.notesAcrossBarLines));
  return file;
}

}  // namespace tonarik
