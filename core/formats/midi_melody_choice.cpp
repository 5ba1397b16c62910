// Choosing the melody of a read MIDI file: the likely track, and its top voice.
#include "midi_melody_choice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <utility>

#include "decimal_text.h"
#include "text_format.h"

namespace tonarik {
namespace {

// The track's notes that have a pitch: drum notes only when the track is all drums.
std::vector<MidiNote> PitchedNotes(const MidiTrack& track) {
  if (track.drums) return track.notes;
  std::vector<MidiNote> notes;
  notes.reserve(track.notes.size());
  for (const MidiNote& n : track.notes)
    if (n.channel != MidiDrumChannel) notes.push_back(n);
  return notes;
}

// Sorts `keys`, which are runs one after another, each starting at its entry
// of `runStarts`: each run is sorted where it is not already (the starts of
// a track's notes always are, and so are the ends of one voice), then the
// runs are merged pairwise. A track's changes come so, and this is several
// times quicker on a large file than sorting them as one.
void SortRuns(std::vector<std::uint64_t>& keys, std::vector<std::size_t> runStarts) {
  runStarts.push_back(keys.size());
  for (std::size_t r = 0; r + 1 < runStarts.size(); ++r) {
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(runStarts[r]);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 1]);
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
  std::vector<std::uint64_t> merged(keys.size());
  while (runStarts.size() > 2) {
    std::vector<std::size_t> next;
    for (std::size_t r = 0; r + 1 < runStarts.size(); r += 2) {
      const std::size_t begin = runStarts[r];
      const std::size_t middle = runStarts[r + 1];
      const std::size_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : middle;
      std::merge(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.begin() + static_cast<std::ptrdiff_t>(middle),
                 keys.begin() + static_cast<std::ptrdiff_t>(middle), keys.begin() + static_cast<std::ptrdiff_t>(end),
                 merged.begin() + static_cast<std::ptrdiff_t>(begin));
      next.push_back(begin);
    }
    next.push_back(keys.size());
    keys.swap(merged);
    runStarts = std::move(next);
  }
}

// The share of the time any note sounds during which exactly one does.
// Each change is one number, the tick doubled and one added for a start:
// plain numbers sort several times faster than pairs, which a large file
// feels, and the order within one tick does not matter, as no time passes.
double MonophonicShare(const std::vector<MidiNote>& notes) {
  std::vector<std::uint64_t> changes;
  changes.reserve(notes.size() * 2);
  for (const MidiNote& n : notes)
    if (n.offTick > n.onTick && n.onTick >= 0) changes.push_back(static_cast<std::uint64_t>(n.onTick) * 2 + 1);
  const std::size_t ends = changes.size();
  for (const MidiNote& n : notes)
    if (n.offTick > n.onTick && n.onTick >= 0) changes.push_back(static_cast<std::uint64_t>(n.offTick) * 2);
  SortRuns(changes, {0, ends});
  long long sounding = 0;
  long long single = 0;
  int count = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    count += (changes[i] & 1) != 0 ? 1 : -1;
    if (i + 1 == changes.size()) break;
    const auto span = static_cast<long long>((changes[i + 1] >> 1) - (changes[i] >> 1));
    if (count >= 1) sounding += span;
    if (count == 1) single += span;
  }
  return sounding == 0 ? 1.0 : static_cast<double>(single) / static_cast<double>(sounding);
}

// Changes in order of their tick, the ends of notes before the starts at
// the same tick. Sorted as packed numbers (tick, end or start, position)
// where they fit, several times faster than sorting the records; a file
// whose ticks run beyond that is sorted the slow way.
template <class Change>
void SortByTickEndsFirst(std::vector<Change>& changes, const std::vector<std::size_t>& runStarts) {
  constexpr int PositionBits = 22;
  constexpr long long LargestPackedTick = (1LL << (63 - PositionBits - 1)) - 1;
  bool packable = changes.size() < (std::size_t{1} << PositionBits);
  for (const Change& c : changes) packable = packable && c.tick >= 0 && c.tick <= LargestPackedTick;
  if (!packable) {
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.tick != b.tick ? a.tick < b.tick : a.step < b.step; });
    return;
  }
  std::vector<std::uint64_t> keys;
  keys.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i)
    keys.push_back((static_cast<std::uint64_t>(changes[i].tick) << (PositionBits + 1)) |
                   (std::uint64_t{changes[i].step > 0} << PositionBits) | i);
  SortRuns(keys, runStarts);
  std::vector<Change> sorted;
  sorted.reserve(changes.size());
  for (std::uint64_t key : keys) sorted.push_back(changes[key & ((std::uint64_t{1} << PositionBits) - 1)]);
  changes = std::move(sorted);
}

// The tracks that hold one pitch, each with its count of sounding notes,
// in order of the track: mostly one or two, so a small sorted list, which
// needs no allocation per note as a map would.
class PitchHolders {
 public:
  void add(std::size_t track) {
    auto at = std::lower_bound(m_tracks.begin(), m_tracks.end(), track,
                               [](const std::pair<std::size_t, int>& held, std::size_t t) { return held.first < t; });
    if (at != m_tracks.end() && at->first == track) {
      ++at->second;
    } else {
      m_tracks.insert(at, {track, 1});
    }
  }
  void remove(std::size_t track) {
    for (auto at = m_tracks.begin(); at != m_tracks.end(); ++at)
      if (at->first == track) {
        if (--at->second == 0) m_tracks.erase(at);
        return;
      }
  }
  bool empty() const { return m_tracks.empty(); }
  std::size_t first() const { return m_tracks.front().first; }

 private:
  std::vector<std::pair<std::size_t, int>> m_tracks;
};

// For each of the tracks, the share of the time any of them sounds during
// which it holds the highest note (the first of them, where two hold it).
std::vector<double> HighestShares(const std::vector<std::vector<MidiNote>>& tracks) {
  struct Change {
    long long tick;
    int step;
    int pitch;
    std::size_t track;
  };
  std::vector<Change> changes;
  std::size_t noteCount = 0;
  for (const auto& track : tracks) noteCount += track.size();
  changes.reserve(noteCount * 2);
  // Each track's starts, then its ends: runs that are mostly in order already.
  std::vector<std::size_t> runStarts;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    runStarts.push_back(changes.size());
    for (const MidiNote& n : tracks[t])
      if (n.offTick > n.onTick) changes.push_back(Change{n.onTick, +1, n.pitch, t});
    runStarts.push_back(changes.size());
    for (const MidiNote& n : tracks[t])
      if (n.offTick > n.onTick) changes.push_back(Change{n.offTick, -1, n.pitch, t});
  }
  SortByTickEndsFirst(changes, runStarts);
  std::array<PitchHolders, 128> holders;  // per pitch: the tracks sounding it
  std::array<std::uint64_t, 2> held{};    // a bit per pitch that any track holds
  std::vector<long long> highestTime(tracks.size(), 0);
  long long soundingTime = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& c = changes[i];
    auto& atPitch = holders[static_cast<std::size_t>(c.pitch)];
    if (c.step > 0) {
      atPitch.add(c.track);
    } else {
      atPitch.remove(c.track);
    }
    const std::uint64_t bit = std::uint64_t{1} << (c.pitch % 64);
    held[static_cast<std::size_t>(c.pitch / 64)] = atPitch.empty() ? held[static_cast<std::size_t>(c.pitch / 64)] & ~bit
                                                                   : held[static_cast<std::size_t>(c.pitch / 64)] | bit;
    if (i + 1 == changes.size()) break;
    const long long span = changes[i + 1].tick - c.tick;
    if (span == 0 || (held[0] | held[1]) == 0) continue;
    const int top = held[1] != 0 ? 127 - std::countl_zero(held[1]) : 63 - std::countl_zero(held[0]);
    highestTime[holders[static_cast<std::size_t>(top)].first()] += span;
    soundingTime += span;
  }
  std::vector<double> shares(tracks.size(), 0);
  if (soundingTime > 0)
    for (std::size_t t = 0; t < tracks.size(); ++t)
      shares[t] = static_cast<double>(highestTime[t]) / static_cast<double>(soundingTime);
  return shares;
}

// The words of a name or an instrument that say melody, in lower case.
constexpr std::array<std::u16string_view, 11> MelodyWords = {
    u"melody", u"melo", u"lead", u"vocal", u"voice", u"sop", u"solo", u"theme", u"主旋律", u"メロ", u"歌",
};
constexpr int LowestTunePitch = 48;  // C3: a line mostly below it is a bass

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

// Whether the text says melody, with the number that follows the word
// ("Melody 2", "Melody-2", "Lead 1 (square)"), 0 when none follows.
std::optional<int> MelodyMark(std::u16string_view text) {
  const std::u16string lower = LowerAscii(text);
  for (std::u16string_view word : MelodyWords) {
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

// What the choice weighs of one track or part with notes, drums left out.
struct Candidate {
  int number = 0;
  std::u16string_view name;
  std::u16string_view instrument;
  std::size_t noteCount = 0;
  double belowTuneShare = 0;  // of its notes below C3
  double score = 0;           // its one-voice share plus its share on top
};

// The rule a person follows, in order:
// 1. Never a bass line: a line whose notes lie mostly below C3 is a bass,
//    however lonely it is, and a phone's three registers start at C3; a
//    file of basses alone still gives its best one.
// 2. A name that says melody (Melody, Melo, Lead, Vocal, Voice, Sop, Solo,
//    Theme, 主旋律, メロ, 歌, in any case) is what its maker called the tune;
//    among several the lowest number after the word ("Melody 1" before
//    "Melody 2"), since makers number the main one first.
// 3. Else an instrument that says so (General MIDI's "Lead 1 (square)",
//    "Voice Oohs"), by the same numbers.
// 4. Else one voice at a time and high: a track scores the share of its
//    sounding time in which it is one voice, plus the share of the song's
//    sounding time in which it has the highest note. An accompaniment strikes
//    three or four notes per chord and a drum part strikes on every beat, so
//    the note count misleads; a pad of chords may lie on top but is never one
//    voice, and a high part of a few notes is on top only for a moment.
// 5. The note count only to break a tie.
int ChooseMelody(const std::vector<Candidate>& all) {
  std::vector<const Candidate*> pool;
  for (const Candidate& c : all)
    if (c.belowTuneShare <= 0.5) pool.push_back(&c);
  if (pool.empty())
    for (const Candidate& c : all) pool.push_back(&c);
  const auto better = [](const Candidate& a, const Candidate& b) {
    return a.score != b.score ? a.score > b.score : a.noteCount > b.noteCount;
  };
  for (std::u16string_view Candidate::*text : {&Candidate::name, &Candidate::instrument}) {
    const Candidate* best = nullptr;
    int bestMark = 0;
    for (const Candidate* c : pool) {
      const auto mark = MelodyMark(c->*text);
      if (!mark) continue;
      if (best == nullptr || *mark < bestMark || (*mark == bestMark && better(*c, *best))) {
        best = c;
        bestMark = *mark;
      }
    }
    if (best != nullptr) return best->number;
  }
  const Candidate* best = nullptr;
  for (const Candidate* c : pool)
    if (best == nullptr || better(*c, *best)) best = c;
  return best == nullptr ? 0 : best->number;
}

double BelowTuneShare(const std::vector<MidiNote>& notes) {
  if (notes.empty()) return 0;
  const auto below =
      std::count_if(notes.begin(), notes.end(), [](const MidiNote& n) { return n.pitch < LowestTunePitch; });
  return static_cast<double>(below) / static_cast<double>(notes.size());
}

}  // namespace

int DefaultMidiTrack(const MidiSong& song) {
  std::vector<const MidiTrack*> tracks;
  std::vector<std::vector<MidiNote>> notes;
  for (const MidiTrack& track : song.tracks) {
    if (track.drums) continue;
    std::vector<MidiNote> pitched = PitchedNotes(track);
    if (pitched.empty()) continue;
    tracks.push_back(&track);
    notes.push_back(std::move(pitched));
  }
  const std::vector<double> highest = HighestShares(notes);
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < tracks.size(); ++i)
    candidates.push_back({tracks[i]->number, tracks[i]->name, tracks[i]->instrument, notes[i].size(),
                          BelowTuneShare(notes[i]), MonophonicShare(notes[i]) + highest[i]});
  return ChooseMelody(candidates);
}

int DefaultPart(const std::vector<MelodyPart>& parts) {
  // A part is one voice already; its chords reduced say how far it was not.
  constexpr double TicksPerBeat = 960;
  std::vector<const MelodyPart*> chosen;
  std::vector<std::vector<MidiNote>> notes;
  for (const MelodyPart& part : parts) {
    if (part.drums || part.voice.notes.empty()) continue;
    std::vector<MidiNote> asMidi;
    for (const VoiceNote& n : part.voice.notes) {
      const auto on = static_cast<long long>(std::llround(n.onsetBeats * TicksPerBeat));
      asMidi.push_back({n.midiPitch, 0, on, on + static_cast<long long>(std::llround(n.durationBeats * TicksPerBeat))});
    }
    chosen.push_back(&part);
    notes.push_back(std::move(asMidi));
  }
  const std::vector<double> highest = HighestShares(notes);
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const MelodyPart& part = *chosen[i];
    const double struck =
        static_cast<double>(part.voice.notes.size() + static_cast<std::size_t>(part.voice.chordsReduced));
    candidates.push_back({part.number, part.name, part.instrument, part.voice.notes.size(), BelowTuneShare(notes[i]),
                          static_cast<double>(part.voice.notes.size()) / struck + highest[i]});
  }
  return ChooseMelody(candidates);
}

int PartToImport(const std::vector<MelodyPart>& parts) {
  if (const int part = DefaultPart(parts)) return part;
  for (const MelodyPart& part : parts)
    if (!part.voice.notes.empty()) return part.number;
  return parts.empty() ? 0 : parts.front().number;
}

int MidiTrackToImport(const MidiSong& song) {
  if (const int track = DefaultMidiTrack(song)) return track;
  for (const MidiTrack& track : song.tracks)
    if (!track.notes.empty()) return track.number;
  return 0;
}

std::vector<MidiTrack> MidiTracksWithNotes(const MidiSong& song) {
  std::vector<MidiTrack> withNotes;
  for (const MidiTrack& track : song.tracks)
    if (!track.notes.empty()) withNotes.push_back(track);
  return withNotes;
}

MelodyVoice MidiTrackVoice(const MidiSong& song, int trackNumber) {
  MelodyVoice voice;
  if (!song.tempos.empty()) voice.tempoBpm = song.tempos.front().bpm;
  if (song.declaredTracks != static_cast<int>(song.tracks.size()))
    voice.warnings.push_back(u"ヘッダーではトラックは " + DecimalText(song.declaredTracks) + u" 個ですが、" +
                             DecimalText(static_cast<long long>(song.tracks.size())) + u" 個を読みました");
  const MidiTrack* track = nullptr;
  for (const MidiTrack& t : song.tracks)
    if (t.number == trackNumber) track = &t;
  if (track == nullptr) {
    voice.warnings.push_back(u"トラック " + DecimalText(trackNumber) + u" はありません");
    return voice;
  }

  std::vector<MidiNote> notes = PitchedNotes(*track);
  if (notes.size() < track->notes.size())
    voice.warnings.push_back(u"ドラム（チャンネル 10）の音符 " +
                             DecimalText(static_cast<long long>(track->notes.size() - notes.size())) +
                             u" 個を除きました");
  if (notes.empty()) voice.warnings.push_back(u"トラック " + DecimalText(trackNumber) + u" には音符がありません");
  int changes = 0;
  for (std::size_t i = 1; i < song.tempos.size(); ++i)
    if (song.tempos[i].bpm != song.tempos[i - 1].bpm) ++changes;
  if (changes > 0)
    voice.warnings.push_back(u"テンポが途中で " + DecimalText(changes) + u" 回変わります。最初のテンポ " +
                             TempoText(voice.tempoBpm) + u" を使います");

  // Highest sounding note at each moment. Notes struck together give the
  // highest. A higher (or the same) pitch struck while a note sounds ends
  // that note. A lower note struck while a higher one sounds waits: if it
  // still sounds when the higher one ends it enters there, as in a legato
  // line that overlaps downwards; a note struck together with the current
  // one never enters later, so a held chord under a staccato tune stays out.
  std::sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) {
    return a.onTick != b.onTick ? a.onTick < b.onTick : a.pitch > b.pitch;
  });
  const double tpq = song.ticksPerQuarter;
  struct Waiting {
    int pitch;
    long long offTick;
    std::size_t moment;  // the onset moment it was struck at
    bool operator<(const Waiting& other) const { return pitch < other.pitch; }
  };
  std::priority_queue<Waiting> waiting;
  std::vector<bool> momentReduced;
  bool sounding = false;
  int curPitch = 0;
  long long curStart = 0;
  long long curOff = 0;
  std::size_t curMoment = 0;
  bool curEntered = false;  // came in from the waiting notes rather than struck

  const auto emit = [&](long long end) {
    if (!(curEntered && end <= curStart))
      voice.notes.push_back(VoiceNote{curPitch, curStart / tpq, (end - curStart) / tpq});
    sounding = false;
  };
  const auto dropWaiting = [&] {
    while (!waiting.empty()) {
      momentReduced[waiting.top().moment] = true;
      waiting.pop();
    }
  };
  // Let the current note end at its own end, and the waiting notes enter,
  // for every end before `until`.
  const auto endsBefore = [&](long long until) {
    while (sounding && curOff < until) {
      const long long at = curOff;
      emit(at);
      while (!waiting.empty() && (waiting.top().offTick <= at || waiting.top().moment <= curMoment)) {
        momentReduced[waiting.top().moment] = true;
        waiting.pop();
      }
      if (waiting.empty()) break;
      const Waiting next = waiting.top();
      waiting.pop();
      sounding = true;
      curPitch = next.pitch;
      curStart = at;
      curOff = next.offTick;
      curMoment = next.moment;
      curEntered = true;
    }
  };

  // Music programs and players roll a chord: abc2midi, for one, strikes
  // its notes 10 ticks apart. Notes struck within a 32nd note of the first,
  // while it is held longer than that, are one chord; a grace note that ends
  // at once stays a note of its own.
  const auto struckTogether = [&](const MidiNote& first, const MidiNote& later) {
    if (later.onTick == first.onTick) return true;
    // Eight 32nd notes make a quarter: ticks times 8 against ticks per quarter.
    const long long quarter = song.ticksPerQuarter;
    return (later.onTick - first.onTick) * 8 < quarter && (first.offTick - first.onTick) * 8 >= quarter;
  };
  for (std::size_t i = 0; i < notes.size();) {
    const long long tick = notes[i].onTick;
    std::size_t end = i;
    std::size_t topIndex = i;
    while (end < notes.size() && struckTogether(notes[i], notes[end])) {
      if (notes[end].pitch > notes[topIndex].pitch) topIndex = end;
      ++end;
    }
    endsBefore(tick + 1);  // an end at this very tick comes before the strike
    const std::size_t moment = momentReduced.size();
    momentReduced.push_back(end - i > 1);
    const MidiNote& top = notes[topIndex];
    if (sounding && top.pitch < curPitch) {
      // Struck under the sounding note: all of them wait, highest first.
      for (std::size_t k = i; k < end; ++k) waiting.push(Waiting{notes[k].pitch, notes[k].offTick, moment});
      momentReduced[moment] = false;
    } else {
      if (sounding) emit(tick);
      dropWaiting();
      sounding = true;
      curPitch = top.pitch;
      curStart = tick;
      curOff = top.offTick;
      curMoment = moment;
      curEntered = false;
    }
    i = end;
  }
  endsBefore(std::numeric_limits<long long>::max());
  if (sounding) emit(curOff);
  dropWaiting();
  voice.chordsReduced = static_cast<int>(std::count(momentReduced.begin(), momentReduced.end(), true));
  return voice;
}

}  // namespace tonarik
