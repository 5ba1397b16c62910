// Hearing a phone's playing: the sung melody's tracker and segmenter with
// settings of their own, and a repeat found by its attack.
#include "heard_playing.h"

#include <algorithm>
#include <cmath>

#include "recorded_melody.h"

namespace tonarik {
namespace {

// A phone's tone keeps its level while it sounds, but a chip's tremolo or
// a sample's own swell moves it by several dB: a dip is no repeat. A repeat
// is a new attack: the level rising this much within this long, far faster
// than any tremolo does.
constexpr double AttackRiseDb = 6;
constexpr double AttackSeconds = 0.02;
// Each piece of a note split at an attack is at least this long, and so
// the note's own attack, which the level windows smear over some 40 ms,
// is never taken for one.
constexpr double ShortestPieceSeconds = 0.05;
constexpr double VoicedPeriodicity = 0.6;  // as the segmenter's (PlayingSegmenterSettings)

// The semitone the voiced frames of a piece's middle half sound, or
// `otherwise` when none is voiced: a piece cut from a note may be a short
// note of its own that the note's path of pitches ran over.
int PieceSemitone(const std::vector<PitchFrame>& frames, std::size_t first, std::size_t last, int otherwise) {
  std::vector<double> pitches;
  const std::size_t quarter = (last - first) / 4;
  for (std::size_t i = first + quarter; i < last - quarter; ++i)
    if (frames[i].frequencyHz > 0 && frames[i].periodicity >= VoicedPeriodicity)
      pitches.push_back(69 + 12 * std::log2(frames[i].frequencyHz / 440));
  if (pitches.empty()) return otherwise;
  const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2);
  std::nth_element(pitches.begin(), middle, pitches.end());
  return static_cast<int>(std::lround(*middle));
}

// The notes of `notes` split where a new attack strikes the same pitch anew.
std::vector<SungNote> SplitAtAttacks(const std::vector<SungNote>& notes, const std::vector<PitchFrame>& frames,
                                     double hopSeconds) {
  std::vector<SungNote> split;
  const auto reach = static_cast<std::size_t>(std::max(1.0, AttackSeconds / hopSeconds));
  const double start = frames.empty() ? 0 : frames.front().timeSeconds;
  const auto frameAt = [&](double seconds) {
    return static_cast<std::size_t>(std::clamp((seconds - start) / hopSeconds, 0.0, double(frames.size())));
  };
  for (const SungNote& note : notes) {
    const std::size_t firstPiece = split.size();
    SungNote piece = note;
    const std::size_t last = frameAt(note.endSeconds);
    for (std::size_t i = frameAt(note.onsetSeconds + ShortestPieceSeconds); i < last; ++i) {
      // The attack starts at the bottom of the dip before the rise.
      std::size_t bottom = i;
      for (std::size_t back = 1; back <= reach; ++back)
        if (frames[i - back].briefLevelDb < frames[bottom].briefLevelDb) bottom = i - back;
      const double at = frames[bottom].timeSeconds;
      if (frames[i].briefLevelDb - frames[bottom].briefLevelDb < AttackRiseDb ||
          at - piece.onsetSeconds < ShortestPieceSeconds || note.endSeconds - at < ShortestPieceSeconds)
        continue;
      piece.endSeconds = at;
      split.push_back(piece);
      piece.onsetSeconds = at;
      piece.endSeconds = note.endSeconds;
      i += reach;
    }
    split.push_back(piece);
    // The pieces of a note split each take the pitch of their own frames.
    if (split.size() - firstPiece > 1)
      for (std::size_t n = firstPiece; n < split.size(); ++n)
        split[n].midiPitch =
            PieceSemitone(frames, frameAt(split[n].onsetSeconds), frameAt(split[n].endSeconds), split[n].midiPitch);
  }
  return split;
}

}  // namespace

// A phone's notes lie between C3 and B5 (131-988 Hz); a tone is steady, so
// a strict threshold keeps the octave.
PitchTrackerSettings PlayingTrackerSettings() {
  PitchTrackerSettings settings;
  settings.lowestHz = 110;
  settings.highestHz = 1100;
  settings.threshold = 0.15;
  return settings;
}

// Repeats are found by their attacks (SplitAtAttacks), not by the dips a
// voice's repeat makes. A chip's tone starts on its pitch, with no
// consonant or scoop before it, so its first frames count as much as the
// rest.
SegmenterSettings PlayingSegmenterSettings() {
  SegmenterSettings settings;
  settings.shortestNoteSeconds = 0.04;
  settings.repeatDipDb = 60;
  settings.onsetWeight = 1;
  return settings;
}

Expected<std::vector<SungNote>, std::string> HearPlaying(const MonoAudio& audio, const ProgressCallback& progress) {
  if (audio.sampleRate <= 0) return Unexpected(std::string("録音のサンプリング周波数がありません"));
  if (static_cast<double>(audio.samples.size()) > LongestRecordingSeconds * audio.sampleRate)
    return Unexpected(std::string(RecordingTooLong));
  bool stopped = false;
  const ProgressCallback tracking = [&](double done) {
    stopped = progress && !progress(done);
    return !stopped;
  };
  const PitchTrackerSettings tracker = PlayingTrackerSettings();
  const std::vector<PitchFrame> frames = TrackPitch(audio.samples, audio.sampleRate, tracker, tracking);
  if (stopped) return Unexpected(std::string(AnalysisCancelled));
  return SplitAtAttacks(SegmentNotes(frames, tracker.hopSeconds, PlayingSegmenterSettings()), frames,
                        tracker.hopSeconds);
}

}  // namespace tonarik
