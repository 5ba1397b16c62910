// The steps of the followed path as the differences a user reads.
#include "playing_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "playing_follower.h"
#include "playing_messages.h"

namespace tonarik {
namespace {

// The verdicts that list nothing: a recording with less voiced sound than
// this share of a sixteenth per note holds no melody; a path that plays
// fewer of the code's notes as written than this share is another song.
constexpr double FewestVoicedSixteenthsPerNote = 0.5;
constexpr double FewestMatchedShare = 0.4;
constexpr double AssumedFramesPerSixteenth = 12.5;  // 120 beats a minute

void Explain(const FollowedStep& step, const std::vector<ExpectedEntry>& expected,
             std::vector<PlayingDifference>& differences, std::size_t& matched) {
  const ExpectedEntry& entry = expected[step.entry];
  const auto add = [&](DifferenceKind kind, std::u16string message) {
    differences.push_back({step.entry, kind, std::move(message)});
  };
  switch (step.kind) {
    case FollowedKind::AsWritten:
      if (entry.semitone) ++matched;
      break;
    case FollowedKind::Changed:
      if (step.semitone && step.semitone != entry.semitone)
        add(DifferenceKind::OtherPitch, PitchMessage(entry, *step.semitone));
      if (step.lengthIndex != entry.lengthIndex)
        add(DifferenceKind::OtherLength, LengthMessage(entry.lengthIndex, step.lengthIndex));
      break;
    case FollowedKind::Joined:
      add(DifferenceKind::Joined, std::u16string(ArrowForgotten));
      break;
    case FollowedKind::NotHeard:
      add(DifferenceKind::NotHeard, std::u16string(entry.semitone ? NoteMissing : RestMissing));
      break;
    case FollowedKind::Doubled:
      add(DifferenceKind::Doubled, std::u16string(entry.semitone ? NoteTwice : RestTwice));
      break;
  }
}

}  // namespace

PlayingComparison ComparePlaying(std::span<const CodeNote> entries, const PlayingEvidence& evidence) {
  PlayingComparison comparison;
  const std::vector<ExpectedEntry> expected = ExpectedEntries(entries);
  for (const ExpectedEntry& entry : expected)
    if (entry.semitone) ++comparison.noteCount;
  const double notes = static_cast<double>(comparison.noteCount);
  const double voicedSixteenths = static_cast<double>(evidence.voicedFrames) / AssumedFramesPerSixteenth;
  if (voicedSixteenths < 1 || voicedSixteenths < FewestVoicedSixteenthsPerNote * notes) {
    comparison.verdict = comparison.noteCount == 0 ? PlayingVerdict::Match : PlayingVerdict::NoMelody;
    return comparison;
  }
  if (comparison.noteCount == 0) {
    comparison.verdict = PlayingVerdict::OtherSong;
    return comparison;
  }
  if (std::getenv("TONARIK_DEBUG_EVIDENCE"))
    for (std::size_t t = 0; t < evidence.frames(); ++t) {
      int best = 0;
      for (int p = 1; p < SemitoneCount; ++p)
        if (evidence.noteCost(t, p) < evidence.noteCost(t, best)) best = p;
      std::fprintf(stderr, "E %zu loud=%.2f on=%.2f best=%d c=%.2f\n", t, evidence.loudness[t], evidence.onsets[t], best,
                   evidence.noteCost(t, best));
    }
  const FollowedPlaying followed = FollowPlaying(expected, evidence);
  comparison.secondsPerSixteenth = followed.secondsPerSixteenth;
  std::size_t matched = 0;
  for (const FollowedStep& step : followed.steps) Explain(step, expected, comparison.differences, matched);
  if (std::getenv("TONARIK_DEBUG_PATH"))
    for (const FollowedStep& step : followed.steps)
      std::fprintf(stderr, "%zu k%d s%d/%d l%d/%d f%zu-%zu d=%.2f\n", step.entry + 1, int(step.kind), step.semitone.value_or(-1),
                   expected[step.entry].semitone.value_or(-1), step.lengthIndex, expected[step.entry].lengthIndex,
                   step.firstFrame, step.endFrame,
                   (step.endFrame - step.firstFrame) * evidence.hopSeconds / followed.secondsPerSixteenth / expected[step.entry].length);
  if (static_cast<double>(matched) < FewestMatchedShare * notes) {
    comparison.differences.clear();
    comparison.verdict = PlayingVerdict::OtherSong;
    return comparison;
  }
  std::stable_sort(comparison.differences.begin(), comparison.differences.end(),
                   [](const PlayingDifference& a, const PlayingDifference& b) { return a.entry < b.entry; });
  comparison.verdict = comparison.differences.empty() ? PlayingVerdict::Match : PlayingVerdict::Differ;
  return comparison;
}

Expected<PlayingComparison, std::string> CheckPlaying(std::span<const CodeNote> entries, const MonoAudio& audio,
                                                      const ProgressCallback& progress) {
  auto evidence = HearPlayingEvidence(audio, progress);
  if (!evidence) return Unexpected(std::move(evidence.error()));
  return ComparePlaying(entries, *evidence);
}

}  // namespace tonarik
