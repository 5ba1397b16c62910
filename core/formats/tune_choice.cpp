// The tune a person would pick among a song's lines.
#include "tune_choice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace tonarik {
namespace {

// The words of a name or an instrument, in lower case, that say what a line
// is: the tune, a solo over the band, the right hand of a piano, the left.
constexpr std::array<std::u16string_view, 10> MelodyWords = {
    u"melody", u"melo", u"lead", u"vocal", u"voice", u"sop", u"theme", u"主旋律", u"メロ", u"歌",
};
constexpr std::array<std::u16string_view, 2> SoloWords = {u"solo", u"ソロ"};
constexpr std::array<std::u16string_view, 4> RightHandWords = {u"right", u"r.h", u"rh", u"右手"};
constexpr std::array<std::u16string_view, 4> LeftHandWords = {u"left", u"l.h", u"lh", u"左手"};

// A line mostly below C3 is a bass; the phone's three registers start there.
constexpr double MostlyBelowTune = 0.5;
// A line that reaches through less of the song than this share of the
// line that reaches furthest is a fill or an ornament, not the tune.
constexpr double SmallPartOfTheSong = 0.5;

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

// Whether the text holds one of the words, with the number that follows it
// ("Melody 2", "Melody-2", "Lead 1 (square)"), 0 when none follows.
template <std::size_t N>
std::optional<int> WordMark(std::u16string_view text, const std::array<std::u16string_view, N>& words) {
  const std::u16string lower = LowerAscii(text);
  for (std::u16string_view word : words) {
    const std::size_t at = lower.find(word);
    if (at == std::u16string::npos) continue;
    std::size_t digit = at + word.size();
    while (digit < lower.size() && (lower[digit] == u' ' || lower[digit] == u'-' || lower[digit] == u'_')) ++digit;
    int number = 0;
    while (digit < lower.size() && lower[digit] >= u'0' && lower[digit] <= u'9' && number < 1000)
      number = number * 10 + (lower[digit++] - u'0');
    return number;
  }
  return std::nullopt;
}

template <std::size_t N>
bool Says(std::u16string_view text, const std::array<std::u16string_view, N>& words) {
  return WordMark(text, words).has_value();
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Whether the text holds one of the words as a word of its own: "Piano RH"
// and "Right" name a hand, "Bright Piano" and "Rhodes" do not.
template <std::size_t N>
bool SaysAsAWord(std::u16string_view text, const std::array<std::u16string_view, N>& words) {
  const std::u16string lower = LowerAscii(text);
  for (std::u16string_view word : words)
    for (std::size_t at = lower.find(word); at != std::u16string::npos; at = lower.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if ((at == 0 || !IsAsciiLetter(lower[at - 1])) && (end == lower.size() || !IsAsciiLetter(lower[end])))
        return true;
    }
  return false;
}

// How far a line reaches through the song: the span of its notes and the
// time it sounds, against the song's.
double Reach(const LineMeasures& m) { return (m.spanShare + m.soundingShare) / 2; }

// What a line scores as a tune once it carries the song (step 7 below).
double TuneScore(const LineMeasures& m) { return m.oneVoiceShare + m.topShare + m.stepShare / 2; }

bool Better(const TuneCandidate& a, const TuneCandidate& b) {
  const double scoreA = TuneScore(a.measures);
  const double scoreB = TuneScore(b.measures);
  return scoreA != scoreB ? scoreA > scoreB : a.measures.noteCount > b.measures.noteCount;
}

// The lines that may be the tune: no bass (unless all are), none that
// covers a small part of the song, and no left hand beside a right hand.
std::vector<const TuneCandidate*> LinesThatCarryTheSong(const std::vector<TuneCandidate>& all) {
  std::vector<const TuneCandidate*> pool;
  for (const TuneCandidate& c : all)
    if (c.measures.belowTuneShare <= MostlyBelowTune) pool.push_back(&c);
  if (pool.empty())
    for (const TuneCandidate& c : all) pool.push_back(&c);
  double furthest = 0;
  for (const TuneCandidate* c : pool) furthest = std::max(furthest, Reach(c->measures));
  std::erase_if(pool, [&](const TuneCandidate* c) { return Reach(c->measures) < furthest * SmallPartOfTheSong; });
  const bool rightHand = std::any_of(pool.begin(), pool.end(),
                                     [](const TuneCandidate* c) { return SaysAsAWord(c->name, RightHandWords); });
  if (rightHand)
    std::erase_if(pool, [](const TuneCandidate* c) {
      return SaysAsAWord(c->name, LeftHandWords) && !SaysAsAWord(c->name, RightHandWords);
    });
  return pool;
}

// The line whose name (or instrument) holds one of the words, the lowest
// number after the word first, then the better tune; nothing when none does.
template <std::size_t N>
const TuneCandidate* NamedBy(const std::vector<const TuneCandidate*>& pool, std::u16string_view TuneCandidate::*text,
                             const std::array<std::u16string_view, N>& words) {
  const TuneCandidate* best = nullptr;
  int bestMark = 0;
  for (const TuneCandidate* c : pool) {
    const auto mark = WordMark(c->*text, words);
    if (!mark) continue;
    if (best == nullptr || *mark < bestMark || (*mark == bestMark && Better(*c, *best))) {
      best = c;
      bestMark = *mark;
    }
  }
  return best;
}

}  // namespace

// The rule a person follows, in order:
// 1. Never a bass line: a line whose notes lie mostly below C3 is a bass,
//    however lonely it is, and a phone's three registers start at C3; a
//    file of basses alone still gives its best one.
// 2. The tune carries the song: a line that reaches through less than half
//    as much of the song as the line that reaches furthest (the span of its
//    notes and the time it sounds, each against the song's span) is a fill,
//    an orchestra hit or an ornament, however high or well named it is.
// 3. Of a right-hand and left-hand pair (Right, RH, 右手 beside Left, LH,
//    左手), never the left hand: in a piano's part the right hand has the tune.
// 4. Of those left, a name that says melody (Melody, Melo, Lead, Vocal,
//    Voice, Sop, Theme, 主旋律, メロ, 歌, in any case) is what its maker
//    called the tune; among several the lowest number after the word
//    ("Melody 1" before "Melody 2"), since makers number the main one first.
// 5. Else a name that says solo (Solo, ソロ): a soloist plays over the band,
//    yet a line named the melody is the tune the soloist decorates, so a
//    melody word comes first.
// 6. Else an instrument that says melody (General MIDI's "Lead 1 (square)",
//    "Voice Oohs"), by the same numbers.
// 7. Else the best line to sing: it scores the share of its sounding time
//    in which it is one voice, the share of the song's sounding time in
//    which it has the highest note, and half the share of its moves that are
//    steps (a whole tone or less). An accompaniment strikes three or four
//    notes per chord and a drum part strikes on every beat, so the note
//    count misleads; a pad of chords may lie on top but is never one voice;
//    an arpeggio or an ostinato is one voice, yet it leaps through its
//    chord where a tune moves by steps; the steps weigh half, as a tune
//    leaps too. On real files how far a line reaches weighs nothing more
//    once it carries the song: an accompaniment sounds through all of it.
// 8. The note count only to break a tie.
int ChooseTune(const std::vector<TuneCandidate>& candidates) {
  const std::vector<const TuneCandidate*> pool = LinesThatCarryTheSong(candidates);
  if (const TuneCandidate* named = NamedBy(pool, &TuneCandidate::name, MelodyWords)) return named->number;
  if (const TuneCandidate* solo = NamedBy(pool, &TuneCandidate::name, SoloWords)) return solo->number;
  if (const TuneCandidate* named = NamedBy(pool, &TuneCandidate::instrument, MelodyWords)) return named->number;
  const TuneCandidate* best = nullptr;
  for (const TuneCandidate* c : pool)
    if (best == nullptr || Better(*c, *best)) best = c;
  return best == nullptr ? 0 : best->number;
}

}  // namespace tonarik
