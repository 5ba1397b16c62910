// Fitting a read melody to the phone's registers, sharps and lengths, with its report.
#include "melody_fitting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "note_tables.h"
#include "note_values.h"

namespace tonarik {
namespace {

constexpr int LowestPitch = 48;                  // C3, the lowest of 低音域
constexpr int HighestPitch = 83;                 // B5, the highest of 高音域
constexpr double MiddleOfMiddleRegister = 65.5;  // between 中音域のファ and ファ#
constexpr int SixteenthsPerBeat = 4;
constexpr double SixteenthBeats = 0.25;

// The eight lengths in 16th notes, longest first, with their LengthTable index.
const std::array<std::pair<long long, std::int16_t>, 8> LengthsBySixteenths = [] {
  std::array<std::pair<long long, std::int16_t>, 8> lengths{};
  for (int step = 0; step < 8; ++step) {
    const std::int16_t index = LengthAtStep(7 - step);
    lengths[static_cast<std::size_t>(step)] = {LengthSixteenths(index), index};
  }
  return lengths;
}();

bool InRange(int pitch) { return pitch >= LowestPitch && pitch <= HighestPitch; }

// A MIDI number knows only the sounding pitch: a flat arrives as the sharp
// of the note below, E♯ as F and so on.
CodeNote CodeNoteOf(int pitch, std::int16_t lengthIndex) { return NoteAtSemitone(pitch - LowestPitch, lengthIndex); }

// The whole-octave move that puts the most notes in C3-B5: none where the
// melody fits as written, since its registers are then its maker's; else,
// among the moves that fit as many, the one that centres the melody (the
// middle of its lowest and highest notes that fit) nearest the middle of 中音域,
// where a melody that fits in more than one octave sounds best: a simple
// tune written in a low octave lands there rather than in 低音域. Between
// equally near moves the smaller.
int BestOctaveMove(const std::vector<VoiceNote>& notes) {
  if (notes.empty()) return 0;
  int best = 0;
  std::size_t bestCount = 0;
  double bestDistance = 0;
  for (int move = 0; move <= 11; ++move) {
    for (int sign : {1, -1}) {
      const int candidate = move * sign;
      std::size_t count = 0;
      int lowest = HighestPitch;
      int highest = LowestPitch;
      for (const VoiceNote& note : notes) {
        const int pitch = note.midiPitch + 12 * candidate;
        if (!InRange(pitch)) continue;
        ++count;
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
      }
      const double distance = std::abs((lowest + highest) / 2.0 - MiddleOfMiddleRegister);
      const bool asWritten = best == 0 && bestCount == notes.size();
      if (count > bestCount || (count == bestCount && count > 0 && !asWritten && distance < bestDistance)) {
        best = candidate;
        bestCount = count;
        bestDistance = distance;
      }
    }
  }
  return best;
}

class Writer {
 public:
  explicit Writer(std::vector<CodeNote>& notes) : m_notes(notes) {}

  // A length none of the eight is the longest that fits, and the rest of it
  // rests, so that what follows starts on time. Returns whether it split.
  bool note(int pitch, long long sixteenths) {
    for (const auto& [length, index] : LengthsBySixteenths) {
      if (length > sixteenths) continue;
      m_notes.push_back(CodeNoteOf(pitch, index));
      rest(sixteenths - length);
      return length != sixteenths;
    }
    return false;
  }

  void rest(long long sixteenths) {
    for (const auto& [length, index] : LengthsBySixteenths) {
      while (sixteenths >= length) {
        m_notes.push_back({PitchRest, 0, 0, index});
        sixteenths -= length;
      }
    }
  }

 private:
  std::vector<CodeNote>& m_notes;
};

long long OnGrid(double beats) { return std::llround(beats * SixteenthsPerBeat); }

}  // namespace

Expected<FittedMelody, std::u16string> FitMelody(const MelodyVoice& voice) {
  FittedMelody fitted;
  FittingReport& report = fitted.report;
  report.notesRead = static_cast<int>(voice.notes.size());
  report.chordsReduced = voice.chordsReduced;
  report.skippedCommands = voice.skippedCommands;
  report.tempoBpm = voice.tempoBpm;
  report.warnings = voice.warnings;

  for (const VoiceNote& note : voice.notes) {
    if (!std::isfinite(note.onsetBeats) || !std::isfinite(note.durationBeats) || note.onsetBeats < 0 ||
        note.onsetBeats + std::max(note.durationBeats, 0.0) > LongestMelodyBeats) {
      return Unexpected(std::u16string(u"曲が長すぎます（4分音符で 100000 拍まで）"));
    }
  }

  // A chord keeps its highest note, as a melody sits on top.
  std::vector<VoiceNote> notes = voice.notes;
  std::stable_sort(notes.begin(), notes.end(),
                   [](const VoiceNote& a, const VoiceNote& b) { return a.onsetBeats < b.onsetBeats; });
  std::vector<VoiceNote> melody;
  for (std::size_t i = 0; i < notes.size();) {
    std::size_t j = i;
    VoiceNote top = notes[i];
    while (j < notes.size() && notes[j].onsetBeats == notes[i].onsetBeats) {
      if (notes[j].midiPitch > top.midiPitch ||
          (notes[j].midiPitch == top.midiPitch && notes[j].durationBeats > top.durationBeats))
        top = notes[j];
      ++j;
    }
    if (j - i > 1) ++report.chordsReduced;
    melody.push_back(top);
    i = j;
  }

  // Silence before the first note is no part of a ringtone; nor is silence
  // after the last, which the code never writes anyway.
  if (!melody.empty()) {
    const double bar = voice.beatsPerBar > 0 ? voice.beatsPerBar : 4;
    const double first = melody.front().onsetBeats;
    if (first >= SixteenthBeats) {
      report.silentBarsBefore = first / bar;
      for (VoiceNote& note : melody) note.onsetBeats -= first;
    }
    double lastEnd = 0;
    for (const VoiceNote& note : melody)
      lastEnd = std::max(lastEnd, note.onsetBeats + std::max(note.durationBeats, 0.0));
    const double after = voice.endBeats - first - lastEnd;
    if (voice.endBeats > 0 && after >= SixteenthBeats) report.silentBarsAfter = after / bar;
  }

  report.octaveMove = BestOctaveMove(melody);
  for (VoiceNote& note : melody) {
    note.midiPitch += 12 * report.octaveMove;
    if (InRange(note.midiPitch)) continue;
    while (note.midiPitch < LowestPitch) note.midiPitch += 12;
    while (note.midiPitch > HighestPitch) note.midiPitch -= 12;
    ++report.notesMovedIntoRange;
  }

  Writer writer(fitted.notes);
  long long written = 0;  // sixteenths of the code so far
  for (std::size_t i = 0; i < melody.size(); ++i) {
    const VoiceNote& note = melody[i];
    double end = note.onsetBeats + std::max(note.durationBeats, 0.0);
    // A note lasts until the next onset at most, and a gap shorter than a
    // 16th is no rest but part of the note (a played note rarely fills its
    // whole length).
    if (i + 1 < melody.size() && melody[i + 1].onsetBeats - end < SixteenthBeats) end = melody[i + 1].onsetBeats;
    // A note the grid would make empty still sounds for a 16th, taken from
    // what follows: the next note starts that much later.
    const long long start = std::max(OnGrid(note.onsetBeats), written);
    const long long stop = std::max(OnGrid(end), start + 1);
    writer.rest(start - written);
    if (writer.note(note.midiPitch, stop - start)) ++report.durationsSplit;
    written = stop;
  }
  report.notesWritten = static_cast<int>(melody.size());
  return fitted;
}

namespace {

// Bars as the report writes them: whole ones without a fraction, others to
// one decimal, as the tempo is written.
std::u16string BarsText(double bars) { return TempoText(bars); }

}  // namespace

bool AnythingAdjusted(const FittingReport& report) {
  return report.octaveMove != 0 || report.notesMovedIntoRange != 0 || report.durationsSplit != 0 ||
         report.chordsReduced != 0 || report.skippedCommands != 0 || !report.warnings.empty() ||
         report.silentBarsBefore > 0 || report.silentBarsAfter > 0 || report.notesWritten > ManyNotes;
}

std::vector<std::u16string> ReportLines(const FittingReport& report) {
  std::vector<std::u16string> lines;
  lines.push_back(u"読み込んだ音符: " + DecimalText(report.notesRead));
  lines.push_back(u"書き込んだ音符: " + DecimalText(report.notesWritten));
  if (report.octaveMove > 0) lines.push_back(u"曲全体を " + DecimalText(report.octaveMove) + u" オクターブ上げました");
  if (report.octaveMove < 0) lines.push_back(u"曲全体を " + DecimalText(-report.octaveMove) + u" オクターブ下げました");
  if (report.notesMovedIntoRange != 0)
    lines.push_back(u"音域の外の音符をオクターブ移して入れました: " + DecimalText(report.notesMovedIntoRange));
  if (report.durationsSplit != 0)
    lines.push_back(u"長さが合わず音符と休符に分けました: " + DecimalText(report.durationsSplit));
  if (report.chordsReduced != 0)
    lines.push_back(u"和音を一番高い音だけにしました: " + DecimalText(report.chordsReduced) + u" か所");
  if (report.skippedCommands != 0) lines.push_back(u"読み飛ばしたコマンド: " + DecimalText(report.skippedCommands));
  if (report.silentBarsBefore > 0)
    lines.push_back(u"最初の音符の前の無音を除きました: " + BarsText(report.silentBarsBefore) + u" 小節");
  if (report.silentBarsAfter > 0)
    lines.push_back(u"最後の音符の後の無音を除きました: " + BarsText(report.silentBarsAfter) + u" 小節");
  if (report.notesWritten > ManyNotes)
    lines.push_back(u"音符が " + DecimalText(report.notesWritten) +
                    u" 個あります。電話機に入るのはずっと少ないので、"
                    u"ピアノロールで要らない所を切り取ってください");
  lines.push_back(u"テンポ: " + TempoText(report.tempoBpm) + u"（電話機のテンポは手で設定してください）");
  for (const std::u16string& warning : report.warnings) lines.push_back(warning);
  return lines;
}

}  // namespace tonarik
