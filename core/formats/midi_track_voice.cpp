// One MIDI track as one voice: the highest sounding note at each moment.
#include <algorithm>
#include <limits>
#include <queue>

#include "decimal_text.h"
#include "midi_melody_choice.h"
#include "text_format.h"

namespace tonarik {
namespace {

// The highest sounding note at each moment. Notes struck together give the
// highest. A higher (or the same) pitch struck while a note sounds ends
// that note. A lower note struck while a higher one sounds waits: if it
// still sounds when the higher one ends it enters there, as in a legato
// line that overlaps downwards; a note struck together with the current
// one never enters later, so a held chord under a staccato tune stays out.
class TopVoice {
 public:
  TopVoice(MelodyVoice& voice, double ticksPerQuarter) : m_voice(voice), m_tpq(ticksPerQuarter) {}

  // The notes struck together at one moment, `top` the highest of them.
  void strike(const MidiNote* first, const MidiNote* last, const MidiNote& top) {
    const long long tick = first->onTick;
    endsBefore(tick + 1);  // an end at this very tick comes before the strike
    const std::size_t moment = m_momentReduced.size();
    m_momentReduced.push_back(last - first > 1);
    if (m_sounding && top.pitch < m_pitch) {
      // Struck under the sounding note: all of them wait, highest first.
      for (const MidiNote* n = first; n != last; ++n) m_waiting.push(Waiting{n->pitch, n->offTick, moment});
      m_momentReduced[moment] = false;
      return;
    }
    if (m_sounding) emit(tick);
    dropWaiting();
    start(top.pitch, tick, top.offTick, moment, false);
  }

  // The last notes end; the count of moments whose chords were reduced.
  int finish() {
    endsBefore(std::numeric_limits<long long>::max());
    if (m_sounding) emit(m_off);
    dropWaiting();
    return static_cast<int>(std::count(m_momentReduced.begin(), m_momentReduced.end(), true));
  }

 private:
  struct Waiting {
    int pitch;
    long long offTick;
    std::size_t moment;  // the onset moment it was struck at
    bool operator<(const Waiting& other) const { return pitch < other.pitch; }
  };

  void start(int pitch, long long tick, long long off, std::size_t moment, bool entered) {
    m_sounding = true;
    m_pitch = pitch;
    m_start = tick;
    m_off = off;
    m_moment = moment;
    m_entered = entered;
  }

  void emit(long long end) {
    if (!(m_entered && end <= m_start))
      m_voice.notes.push_back(VoiceNote{m_pitch, m_start / m_tpq, (end - m_start) / m_tpq});
    m_sounding = false;
  }

  void dropWaiting() {
    while (!m_waiting.empty()) {
      m_momentReduced[m_waiting.top().moment] = true;
      m_waiting.pop();
    }
  }

  // The current note ends at its own end, and the waiting notes enter, for
  // every end before `until`.
  void endsBefore(long long until) {
    while (m_sounding && m_off < until) {
      const long long at = m_off;
      emit(at);
      while (!m_waiting.empty() && (m_waiting.top().offTick <= at || m_waiting.top().moment <= m_moment)) {
        m_momentReduced[m_waiting.top().moment] = true;
        m_waiting.pop();
      }
      if (m_waiting.empty()) break;
      const Waiting next = m_waiting.top();
      m_waiting.pop();
      start(next.pitch, at, next.offTick, next.moment, true);
    }
  }

  MelodyVoice& m_voice;
  double m_tpq;
  std::priority_queue<Waiting> m_waiting;
  std::vector<bool> m_momentReduced;
  bool m_sounding = false;
  int m_pitch = 0;
  long long m_start = 0;
  long long m_off = 0;
  std::size_t m_moment = 0;
  bool m_entered = false;  // came in from the waiting notes rather than struck
};

// Music programs and players roll a chord: abc2midi, for one, strikes
// its notes 10 ticks apart. Notes struck within a 32nd note of the first,
// while it is held longer than that, are one chord; a grace note that ends
// at once stays a note of its own.
bool StruckTogether(const MidiNote& first, const MidiNote& later, long long ticksPerQuarter) {
  if (later.onTick == first.onTick) return true;
  // Eight 32nd notes make a quarter: ticks times 8 against ticks per quarter.
  return (later.onTick - first.onTick) * 8 < ticksPerQuarter && (first.offTick - first.onTick) * 8 >= ticksPerQuarter;
}

// The song's warnings that come with any of its tracks.
void WarnOfTheSong(const MidiSong& song, MelodyVoice& voice) {
  if (song.declaredTracks != static_cast<int>(song.tracks.size()))
    voice.warnings.push_back(u"ヘッダーではトラックは " + DecimalText(song.declaredTracks) + u" 個ですが、" +
                             DecimalText(static_cast<long long>(song.tracks.size())) + u" 個を読みました");
}

void WarnOfTheTrack(const MidiSong& song, const MidiTrack& track, std::size_t pitched, MelodyVoice& voice) {
  if (pitched < track.notes.size())
    voice.warnings.push_back(u"ドラム（チャンネル 10）の音符 " +
                             DecimalText(static_cast<long long>(track.notes.size() - pitched)) + u" 個を除きました");
  if (pitched == 0) voice.warnings.push_back(u"トラック " + DecimalText(track.number) + u" には音符がありません");
  int changes = 0;
  for (std::size_t i = 1; i < song.tempos.size(); ++i)
    if (song.tempos[i].bpm != song.tempos[i - 1].bpm) ++changes;
  if (changes > 0)
    voice.warnings.push_back(u"テンポが途中で " + DecimalText(changes) + u" 回変わります。最初のテンポ " +
                             TempoText(voice.tempoBpm) + u" を使います");
}

}  // namespace

MelodyVoice MidiTrackVoice(const MidiSong& song, int trackNumber) {
  MelodyVoice voice;
  if (!song.tempos.empty()) voice.tempoBpm = song.tempos.front().bpm;
  WarnOfTheSong(song, voice);
  const auto track =
      std::find_if(song.tracks.begin(), song.tracks.end(), [&](const MidiTrack& t) { return t.number == trackNumber; });
  if (track == song.tracks.end()) {
    voice.warnings.push_back(u"トラック " + DecimalText(trackNumber) + u" はありません");
    return voice;
  }
  std::vector<MidiNote> notes = PitchedNotes(*track);
  WarnOfTheTrack(song, *track, notes.size(), voice);
  std::sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) {
    return a.onTick != b.onTick ? a.onTick < b.onTick : a.pitch > b.pitch;
  });
  TopVoice top(voice, song.ticksPerQuarter);
  for (std::size_t i = 0; i < notes.size();) {
    std::size_t end = i;
    std::size_t topIndex = i;
    while (end < notes.size() && StruckTogether(notes[i], notes[end], song.ticksPerQuarter)) {
      if (notes[end].pitch > notes[topIndex].pitch) topIndex = end;
      ++end;
    }
    top.strike(notes.data() + i, notes.data() + end, notes[topIndex]);
    i = end;
  }
  voice.chordsReduced = top.finish();
  return voice;
}

}  // namespace tonarik
