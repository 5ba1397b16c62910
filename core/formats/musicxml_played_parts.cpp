// A written score's parts as voices: measures played in order, ties joined,
// chords to their top note.
#include <algorithm>
#include <cmath>
#include <map>

#include "general_midi.h"
#include "musicxml_reader.h"
#include "musicxml_score.h"
#include "text_format.h"
#include "utf8.h"

namespace tonarik {
namespace {

constexpr double SameTime = 1e-6;
constexpr std::size_t LargestPlayedNotes = LargestScoreBytes / 16;
constexpr std::size_t LargestPlayedMeasures = 1'000'000;

std::u16string Utf16(std::string_view text) { return FromUtf8(text).text; }

// The score's road signs of each measure, from every part (a score editor
// writes the bar lines in every part and a jump often in the top one), and
// the measure's length, the longest of the parts'.
struct ScoreMeasures {
  std::vector<MeasureMarks> marks;
  std::vector<double> lengths;
};

ScoreMeasures MeasuresOf(const WrittenScore& score) {
  ScoreMeasures measures;
  for (const WrittenPart& part : score.parts) {
    if (part.measures.size() > measures.marks.size()) {
      measures.marks.resize(part.measures.size());
      measures.lengths.resize(part.measures.size(), 0);
    }
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      const WrittenMeasure& measure = part.measures[m];
      measures.lengths[m] = std::max(measures.lengths[m], measure.end - measure.start);
      MeasureMarks& marks = measures.marks[m];
      const MeasureMarks& own = measure.marks;
      marks.repeatStart |= own.repeatStart;
      marks.repeatEnd = std::max(marks.repeatEnd, own.repeatEnd);
      if (marks.ending.empty()) marks.ending = own.ending;
      marks.endingEnd |= own.endingEnd;
      marks.segno |= own.segno;
      marks.coda |= own.coda;
      marks.toCoda |= own.toCoda;
      marks.daCapo |= own.daCapo;
      marks.dalSegno |= own.dalSegno;
      marks.fine |= own.fine;
      if (own.until != JumpUntil::Unsaid) marks.until = own.until;
    }
  }
  return measures;
}

// Where each played measure starts, in beats from the start.
std::vector<double> PlayedStarts(const std::vector<std::size_t>& order, const std::vector<double>& lengths) {
  std::vector<double> starts;
  starts.reserve(order.size() + 1);
  double time = 0;
  for (const std::size_t m : order) {
    starts.push_back(time);
    time += lengths[m];
  }
  starts.push_back(time);
  return starts;
}

// The part's notes as played: each played measure's notes moved to where
// it is played.
std::vector<WrittenNote> PlayedNotes(const WrittenPart& part, const std::vector<std::size_t>& order,
                                     const std::vector<double>& starts) {
  std::vector<WrittenNote> notes;
  for (std::size_t k = 0; k < order.size() && notes.size() < LargestPlayedNotes; ++k) {
    const std::size_t m = order[k];
    if (m >= part.measures.size()) continue;
    const std::size_t first = part.measures[m].firstNote;
    const std::size_t end = m + 1 < part.measures.size() ? part.measures[m + 1].firstNote : part.notes.size();
    const double shift = starts[k] - part.measures[m].start;
    for (std::size_t n = first; n < end && notes.size() < LargestPlayedNotes; ++n) {
      notes.push_back(part.notes[n]);
      notes.back().onset += shift;
    }
  }
  return notes;
}

// A tie stops at a note of the same pitch that starts where the tied note
// ends; that note's time joins the first. The notes joined are marked.
std::vector<bool> JoinTies(std::vector<WrittenNote>& notes) {
  std::map<int, std::size_t> openTies;
  std::vector<bool> joined(notes.size(), false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    WrittenNote& note = notes[i];
    if (note.tieStop) {
      const auto open = openTies.find(note.pitch);
      if (open != openTies.end()) {
        WrittenNote& first = notes[open->second];
        if (std::abs(first.onset + first.duration - note.onset) <= SameTime) {
          first.duration += note.duration;
          joined[i] = true;
          if (!note.tieStart) openTies.erase(open);
          continue;
        }
      }
    }
    if (note.tieStart) {
      openTies[note.pitch] = i;
    } else {
      openTies.erase(note.pitch);
    }
  }
  return joined;
}

// Chords to their top note: of the notes struck together the first in
// onset order is the highest; a note still sounding when the next one
// starts ends there.
void AddTopNotes(const std::vector<WrittenNote>& notes, const std::vector<bool>& joined, MelodyVoice& voice) {
  voice.notes.reserve(notes.size());
  bool reducedHere = false;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (joined[i]) continue;
    const WrittenNote& note = notes[i];
    if (!voice.notes.empty()) {
      VoiceNote& before = voice.notes.back();
      if (std::abs(before.onsetBeats - note.onset) <= SameTime) {
        // Counted once a moment, as for MIDI.
        if (!reducedHere) ++voice.chordsReduced;
        reducedHere = true;
        continue;
      }
      reducedHere = false;
      before.durationBeats = std::min(before.durationBeats, note.onset - before.onsetBeats);
    }
    voice.notes.push_back({note.pitch, note.onset, note.duration});
  }
}

void AddWarnings(const WrittenPart& written, const WrittenScore& score, bool unfolded, MelodyVoice& voice) {
  if (unfolded) voice.warnings.push_back(u"繰り返しを展開しました");
  if (written.graceNotes > 0)
    voice.warnings.push_back(u"装飾音 " + DecimalText(written.graceNotes) + u" 個を読み飛ばしました");
  if (written.tupletNotes > 0)
    voice.warnings.push_back(u"連符の音符 " + DecimalText(written.tupletNotes) + u" 個は 16 分音符の長さに丸めます");
  if (written.otherVoiceNotes > 0)
    voice.warnings.push_back(u"第 1 声部のほかの声部の音符 " + DecimalText(written.otherVoiceNotes) +
                             u" 個は読みませんでした");
  if (score.partsCut)
    voice.warnings.push_back(u"パートが多すぎるので、はじめの " + DecimalText(LargestScorePartCount) +
                             u" パートだけを読みました");
}

MelodyPart PartOf(const WrittenPart& written, const WrittenScore& score, int number,
                  const std::vector<std::size_t>& order, const std::vector<double>& starts, bool unfolded) {
  MelodyPart part;
  part.number = number;
  part.name = Utf16(written.name);
  part.instrument = Utf16(written.instrument);
  if (part.instrument.empty() && written.program > 0)
    part.instrument = std::u16string(GeneralMidiProgramNames[static_cast<std::size_t>(written.program - 1)]);
  part.drums = written.channel == 10 || written.unpitched;
  MelodyVoice& voice = part.voice;
  if (score.tempoBpm) voice.tempoBpm = *score.tempoBpm;
  if (score.beatsPerBar && *score.beatsPerBar <= 64) voice.beatsPerBar = *score.beatsPerBar;
  voice.endBeats = written.measures.empty() ? 0 : starts.back();

  std::vector<WrittenNote> notes = PlayedNotes(written, order, starts);
  std::stable_sort(notes.begin(), notes.end(), [](const WrittenNote& a, const WrittenNote& b) {
    return a.onset < b.onset - SameTime || (std::abs(a.onset - b.onset) <= SameTime && a.pitch > b.pitch);
  });
  AddTopNotes(notes, JoinTies(notes), voice);
  AddWarnings(written, score, unfolded, voice);
  return part;
}

}  // namespace

std::vector<MelodyPart> PlayedParts(const WrittenScore& score) {
  const ScoreMeasures measures = MeasuresOf(score);
  const std::vector<std::size_t> order = PlayedMeasures(measures.marks, LargestPlayedMeasures);
  bool unfolded = order.size() != measures.marks.size();
  for (std::size_t k = 0; k < order.size() && !unfolded; ++k) unfolded = order[k] != k;
  const std::vector<double> starts = PlayedStarts(order, measures.lengths);
  std::vector<MelodyPart> parts;
  parts.reserve(score.parts.size());
  for (const WrittenPart& written : score.parts)
    parts.push_back(PartOf(written, score, static_cast<int>(parts.size()) + 1, order, starts, unfolded));
  return parts;
}

}  // namespace tonarik
