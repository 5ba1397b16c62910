// The steps of the followed path as the differences a user reads, and the
// phone's tempo as a user reads it.
#include "playing_comparison.h"

#include <algorithm>

#include "playing_follower.h"
#include "playing_messages.h"

namespace tonarik {
namespace {

// The verdicts that list nothing: a recording with less voiced sound than
// this share of a sixteenth per note holds no melody; a path that plays
// fewer of the code's notes as written than this share is another song.
constexpr double FewestVoicedSixteenthsPerNote = 0.5;
constexpr double FewestMatchedShare = 0.4;
// A note played as written counts as matched when its frames fit it this
// well on the average (0 fits, 1 does not).
constexpr double MatchedMisfit = 0.35;
constexpr double AssumedFramesPerSixteenth = 12.5;  // 120 beats a minute
constexpr double FollowingShare = 0.95;             // of the progress, when the frames are heard

void Explain(const FollowedStep& step, const std::vector<ExpectedEntry>& expected,
             std::vector<PlayingDifference>& differences, std::size_t& matched) {
  const ExpectedEntry& entry = expected[step.entry];
  const auto add = [&](DifferenceKind kind, std::u16string message) {
    differences.push_back({step.entry, kind, std::move(message)});
  };
  switch (step.kind) {
    case FollowedKind::AsWritten:
      if (entry.semitone && step.misfit < MatchedMisfit) ++matched;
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
    case FollowedKind::Extra:
      add(DifferenceKind::Extra, std::u16string(ExtraNote));
      break;
    case FollowedKind::Doubled:
      add(DifferenceKind::Doubled, std::u16string(entry.semitone ? NoteTwice : RestTwice));
      break;
  }
}

}  // namespace

double PhoneTempoBpm(const PlayingComparison& comparison) {
  return comparison.secondsPerSixteenth > 0 ? 15 / comparison.secondsPerSixteenth : 0;
}

PlayingComparison ComparePlaying(std::span<const CodeNote> entries, const PlayingEvidence& evidence,
                                 const std::function<bool()>& keepGoing) {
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
  const FollowedPlaying followed = FollowPlaying(expected, evidence, keepGoing);
  comparison.secondsPerSixteenth = followed.secondsPerSixteenth;
  std::size_t matched = 0;
  // Rests before the first note and after the last are the recording's
  // silence, whatever their lengths.
  const auto firstNote = std::find_if(expected.begin(), expected.end(), [](const auto& e) { return e.semitone; });
  const auto lastNote = std::find_if(expected.rbegin(), expected.rend(), [](const auto& e) { return e.semitone; });
  const auto first = static_cast<std::size_t>(firstNote - expected.begin());
  const auto last = expected.size() - 1 - static_cast<std::size_t>(lastNote - expected.rbegin());
  for (const FollowedStep& step : followed.steps)
    if (step.entry >= first && step.entry <= last) Explain(step, expected, comparison.differences, matched);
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
  bool stopped = false;
  const auto keepGoing = [&] {
    stopped = stopped || (progress && !progress(FollowingShare));
    return !stopped;
  };
  PlayingComparison comparison = ComparePlaying(entries, *evidence, keepGoing);
  if (stopped) return Unexpected(std::string(AnalysisCancelled));
  if (progress) progress(1.0);
  return comparison;
}

}  // namespace tonarik
