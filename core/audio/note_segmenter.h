#pragma once
// The notes of a one-voice recording from its pitch frames: where each
// note starts and ends and which semitone it is.

#include <span>
#include <vector>

#include "pitch_tracker.h"

namespace tonarik {

struct SungNote {
  double onsetSeconds = 0;
  double endSeconds = 0;
  int midiPitch = 60;         // 69 is A4 = 440 Hz
  bool octaveUnsure = false;  // the tracker slipped an octave on much of it: an octave up or down may be right

  bool operator==(const SungNote&) const = default;
};

struct SegmenterSettings {
  double minimumPeriodicity = 0.6;  // a frame below is unvoiced (breath, noise)
  double quietestDb = -50;          // a frame below is silence, whatever the loudest
  double rangeDb = 30;              // and so is one this far under the loudest part
  double shortestNoteSeconds = 0.06;
  double repeatDipDb = 8;          // a dip this far under a note's level, this long,
  double repeatDipSeconds = 0.04;  // and back: the same pitch struck again
  double delaySeconds = 0.02;      // the analysis's own delay, taken off onsets and ends

  // The steps a voice needs and a steady tone may not: an onset's first
  // frames (a consonant, a scoop) weigh less in the choice of its note;
  // frames an octave off the pitch around them, or at a period common to
  // two overlapping notes, folded to it; frames the tracker was unsure of
  // taking the pitch of the sure ones around; a wide vibrato centred; and a
  // legato repeat found by a brief dip of the level.
  double onsetSeconds = 0.1;
  double onsetWeight = 0.15;  // 1: an onset weighs as much as the steady part
  bool foldOctaveSlips = true;
  bool foldCommonPeriods = true;
  bool steadyUnsureFrames = true;
  bool centreVibrato = true;
  bool repeatsFromBriefDips = true;

  bool operator==(const SegmenterSettings&) const = default;
};

// `hopSeconds` is the frames' spacing (PitchTrackerSettings::hopSeconds).
std::vector<SungNote> SegmentNotes(std::span<const PitchFrame> frames, double hopSeconds,
                                   const SegmenterSettings& settings = {});

}  // namespace tonarik
