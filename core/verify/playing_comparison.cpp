// What the alignment of a phone's playing says about each entry, in words.
#include "playing_comparison.h"

#include <algorithm>
#include <cmath>

#include "decimal_text.h"
#include "note_tables.h"
#include "note_values.h"
#include "playing_alignment.h"

namespace tonarik {
namespace {

constexpr std::u16string_view PressedInstead = u" のところを ";
constexpr std::u16string_view PressedEnd = u" と押したようです";
constexpr std::u16string_view StarMissing = u"* が一つ足りないようです";
constexpr std::u16string_view StarOver = u"* が一つ多いようです";
constexpr std::u16string_view ArrowForgotten = u"→ を押し忘れたようです";
constexpr std::u16string_view NoteMissing = u"この音符が抜けています";
constexpr std::u16string_view NoteTwice = u"この音符を二度入れたようです";
constexpr std::u16string_view RestMissing = u"この休符が抜けています";
constexpr std::u16string_view RestTwice = u"この休符を二度入れたようです";
constexpr std::u16string_view ExtraNote = u"この音符の前に、コードにない音が聞こえます";
constexpr std::u16string_view OutOfRange = u"この音符が電話機の音域の外の高さに聞こえます";
constexpr std::u16string_view LengthHeardLead = u"長さが";
constexpr std::u16string_view LengthHeardMiddle = u"に聞こえます（コードは";
constexpr std::u16string_view LengthHeardEnd = u"）";
constexpr char16_t Times = u'×';

// A length is wrong when it is off by this much of a sixteenth beyond the
// tolerance.
constexpr double WrongLength = 0.05;
// The verdicts that list nothing: too few notes for a melody, or too few
// of the code's notes among them.
constexpr double FewestHeardShare = 0.2;
constexpr double FewestMatchedShare = 0.4;
// How much nearer (as the log of the ratio) another length must sound than
// a star more or less for the difference to name it instead.
constexpr double StarSlipPreference = 0.1;
// A note sounds for about this share of its length (the alignment's own),
// and the room's echo draws its end out by about this much.
constexpr double SoundingShare = 0.92;
constexpr double EchoTailSeconds = 0.03;

std::u16string KeyText(int key, int presses) {
  std::u16string text(1, static_cast<char16_t>(u'0' + key));
  if (presses != 1) {
    text += Times;
    text += DecimalText(presses);
  }
  return text;
}

// What the user pressed for a note heard at `heard`: the same key more or
// fewer times where one gives it, else the key that does.
std::u16string PitchMessage(const ExpectedEntry& entry, int heard) {
  std::u16string pressed;
  for (int presses = 1; presses <= PressCycle(entry.pitchIndex) && pressed.empty(); ++presses)
    if (SemitoneOfPresses(entry.pitchIndex, presses) == heard) pressed = KeyText(entry.key, presses);
  if (pressed.empty()) {
    if (heard < 0 || heard >= SemitoneCount) return std::u16string(OutOfRange);
    const CodeNote note = NoteAtSemitone(heard, 0);
    pressed = KeyText(note.pitchIndex + 1, ExpectedEntries({&note, 1}).front().presses);
  }
  return KeyText(entry.key, entry.presses) + std::u16string(PressedInstead) + pressed + std::u16string(PressedEnd);
}

// The length of the table nearest `sixteenths` (as the log of the ratio),
// a star more or less than `written` taken where it is nearly as near: the
// slip a user makes most.
std::int16_t HeardLength(double sixteenths, std::int16_t written) {
  const auto distance = [&](std::int16_t index) {
    const bool starSlip = index == written + 1 || index == written - 1;
    return std::abs(std::log(sixteenths / LengthSixteenths(index))) - (starSlip ? StarSlipPreference : 0);
  };
  std::int16_t best = 0;
  for (std::int16_t index = 1; index < static_cast<std::int16_t>(LengthTable.size()); ++index)
    if (distance(index) < distance(best)) best = index;
  return best;
}

// A star more or less when that is the heard length, else both lengths named.
std::u16string LengthMessage(std::int16_t written, std::int16_t heard) {
  if (heard == written + 1) return std::u16string(StarOver);
  if (heard == written - 1) return std::u16string(StarMissing);
  return std::u16string(LengthHeardLead) + std::u16string(LengthTable[static_cast<std::size_t>(heard)]) +
         std::u16string(LengthHeardMiddle) + std::u16string(LengthTable[static_cast<std::size_t>(written)]) +
         std::u16string(LengthHeardEnd);
}

class Explainer {
 public:
  Explainer(std::span<const CodeNote> notes, std::span<const SungNote> heard, const std::vector<ExpectedEntry>& entries,
            const PlayingAligner& aligner, double secondsPerSixteenth)
      : m_notes(notes), m_heard(heard), m_entries(entries), m_aligner(aligner), m_tempo(secondsPerSixteenth) {}

  void explain(const std::vector<AlignedStep>& steps) {
    std::size_t nextEntry = 0;
    std::size_t nextHeard = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const AlignedStep& step = steps[i];
      const AlignedStep* before = i > 0 ? &steps[i - 1] : nullptr;
      for (std::size_t a = nextEntry; a < step.firstEntry; ++a) add(sounding(a), DifferenceKind::NotHeard, NoteMissing);
      for (std::size_t j = nextHeard; j < step.firstHeard; ++j) explainExtra(j, before, &step);
      explainStep(step, i + 1 < steps.size() ? &steps[i + 1] : nullptr);
      nextEntry = step.lastEntry + 1;
      nextHeard = step.lastHeard + 1;
    }
    for (std::size_t a = nextEntry; a < m_aligner.sounding().size(); ++a)
      add(sounding(a), DifferenceKind::NotHeard, NoteMissing);
    for (std::size_t j = nextHeard; j < m_heard.size(); ++j)
      explainExtra(j, steps.empty() ? nullptr : &steps.back(), nullptr);
    std::stable_sort(m_differences.begin(), m_differences.end(),
                     [](const PlayingDifference& a, const PlayingDifference& b) { return a.entry < b.entry; });
  }

  std::vector<PlayingDifference> differences() && { return std::move(m_differences); }
  std::size_t matched() const { return m_matched; }

 private:
  std::size_t sounding(std::size_t a) const { return m_aligner.sounding()[a]; }

  void add(std::size_t entry, DifferenceKind kind, std::u16string_view message) {
    m_differences.push_back({entry, kind, std::u16string(message)});
  }

  // A note heard over is the entry next to it entered twice when it sounds
  // the same, else a note of its own before the next entry.
  void explainExtra(std::size_t j, const AlignedStep* before, const AlignedStep* after) {
    if (m_aligner.isSliver(j, m_tempo)) return;
    const int heard = m_heard[j].midiPitch - 48;
    if (before && m_entries[sounding(before->lastEntry)].semitone == heard)
      return add(sounding(before->lastEntry), DifferenceKind::Doubled, NoteTwice);
    if (after && m_entries[sounding(after->firstEntry)].semitone == heard)
      return add(sounding(after->firstEntry), DifferenceKind::Doubled, NoteTwice);
    const std::size_t entry = after ? sounding(after->firstEntry) : m_entries.size() - 1;
    add(entry, DifferenceKind::Extra, ExtraNote);
  }

  void explainStep(const AlignedStep& step, const AlignedStep* next) {
    const std::size_t last = sounding(step.lastEntry);
    const int heard = m_heard[step.lastHeard].midiPitch - 48;
    const double pitch = m_aligner.pitchCost(step, m_tempo);
    if (step.kind == StepKind::Single && pitch > 0) {
      add(last, DifferenceKind::OtherPitch, PitchMessage(m_entries[last], heard));
    } else if (step.kind == StepKind::Joined) {
      add(last, DifferenceKind::Joined, ArrowForgotten);
    } else {
      ++m_matched;
    }
    const std::optional<std::size_t> nextEntry = next ? std::optional(next->firstEntry) : std::nullopt;
    const std::size_t nextHeard = next ? next->firstHeard : m_heard.size();
    if (m_aligner.lengthMismatch(step, nextEntry, nextHeard, m_tempo) > WrongLength)
      explainLength(step, nextEntry, nextHeard);
  }

  // A wrong length is the note's own, or where rests follow it and the
  // note's own sound is right, one of the rests'.
  void explainLength(const AlignedStep& step, std::optional<std::size_t> nextEntry, std::size_t nextHeard) {
    const std::size_t last = sounding(step.lastEntry);
    const StepTiming timing = m_aligner.timings(step, nextEntry, nextHeard).front();
    const double heardSixteenths = timing.heardSeconds / m_tempo / (timing.atEnd ? SoundingShare : 1.0);
    const std::size_t restsEnd = nextEntry ? sounding(*nextEntry) : m_entries.size();
    double own = 0;
    for (std::size_t a = step.firstEntry; a <= step.lastEntry; ++a) own += m_entries[sounding(a)].length;
    const double rests = timing.atEnd ? 0 : timing.expectedSixteenths - own;
    if (!timing.atEnd && rests > 0 && last + 1 < restsEnd && m_entries[last + 1].pitchIndex == PitchRest) {
      const SungNote& sound = m_heard[step.lastHeard];
      const double sounded = (sound.endSeconds - m_heard[step.firstHeard].onsetSeconds) / m_tempo;
      // The note's own sound tells whose length changed: the note's as
      // written, or as the heard whole less the rests.
      const double changedNote = std::max(heardSixteenths - rests, 0.5);
      const auto soundOf = [this](double length) { return length * SoundingShare + EchoTailSeconds / m_tempo; };
      if (std::abs(std::log(sounded / soundOf(own))) < std::abs(std::log(sounded / soundOf(changedNote))))
        return explainRest(last + 1, heardSixteenths - own - (rests - m_entries[last + 1].length));
    }
    const double heardOwn = std::max(heardSixteenths - rests, 0.5);
    const std::int16_t written = m_notes[last].lengthIndex;
    const std::int16_t nearest = HeardLength(heardOwn, written);
    if (nearest != written) add(last, DifferenceKind::OtherLength, LengthMessage(written, nearest));
  }

  void explainRest(std::size_t rest, double heardSixteenths) {
    const double written = m_entries[rest].length;
    if (heardSixteenths < written * 0.35) return add(rest, DifferenceKind::NotHeard, RestMissing);
    if (std::abs(std::log(heardSixteenths / (2 * written))) < 0.1) return add(rest, DifferenceKind::Doubled, RestTwice);
    const std::int16_t nearest = HeardLength(heardSixteenths, m_notes[rest].lengthIndex);
    if (nearest != m_notes[rest].lengthIndex)
      add(rest, DifferenceKind::OtherLength, LengthMessage(m_notes[rest].lengthIndex, nearest));
  }

  std::span<const CodeNote> m_notes;
  std::span<const SungNote> m_heard;
  const std::vector<ExpectedEntry>& m_entries;
  const PlayingAligner& m_aligner;
  double m_tempo;
  std::vector<PlayingDifference> m_differences;
  std::size_t m_matched = 0;
};

}  // namespace

double PhoneTempoBpm(const PlayingComparison& comparison) {
  return comparison.secondsPerSixteenth > 0 ? 15 / comparison.secondsPerSixteenth : 0;
}

PlayingComparison ComparePlaying(std::span<const CodeNote> entries, std::span<const SungNote> heard) {
  PlayingComparison comparison;
  const std::vector<ExpectedEntry> expected = ExpectedEntries(entries);
  const PlayingAligner aligner(expected, heard);
  comparison.noteCount = aligner.sounding().size();
  const double sounding = static_cast<double>(comparison.noteCount);
  if (heard.empty() || (comparison.noteCount > 0 && static_cast<double>(heard.size()) < FewestHeardShare * sounding)) {
    comparison.verdict = comparison.noteCount == 0 ? PlayingVerdict::Match : PlayingVerdict::NoMelody;
    return comparison;
  }
  const Alignment alignment = aligner.align();
  comparison.secondsPerSixteenth = alignment.secondsPerSixteenth;
  Explainer explainer(entries, heard, expected, aligner, alignment.secondsPerSixteenth);
  explainer.explain(alignment.steps);
  if (static_cast<double>(explainer.matched()) < FewestMatchedShare * sounding || comparison.noteCount == 0) {
    comparison.verdict = PlayingVerdict::OtherSong;
    return comparison;
  }
  comparison.differences = std::move(explainer).differences();
  comparison.verdict = comparison.differences.empty() ? PlayingVerdict::Match : PlayingVerdict::Differ;
  return comparison;
}

}  // namespace tonarik
