#!/usr/bin/python3
"""Accuracy and speed of the analysis of sung melodies, side by side with
Debian's aubionotes on the same renders.

Small melodies (every length, rests, leaps, repeated notes) are written as
MIDI files and rendered by two synthesizers: fluidsynth with the FluidR3
mono soundfont (flute, recorder, ocarina, whistle, voice oohs) and timidity
with freepats (piano, flute, violin, clarinet, trumpet). Voice-like renders
are made with sox (a sawtooth or triangle source, formant filters, vibrato
and onset glides with bend, breath noise, reverb), also in the styles real
singing has: wide vibrato, a tuning that drifts, legato with glides,
consonants that dip the level and overshoot the pitch at onsets, loud
breath noise, a child's range, a tempo that drifts. And espeak-ng sings
syllables ("la", "na", "mi" ...) at set pitches, each stretched by sox to its
note's length. Every random choice comes from fixed random start values,
so each run renders the same files.

Scored as note transcription is: a note found counts when its pitch is the
written one and its onset lies within 50 ms (75 ms too) of the written
onset, each written note matched once; F-measure per file, then the mean
per set. Beside it "F oct", the same after the one octave move for the
whole file that scores best (the octave a melody lands in is the user's
choice at the phone), and "octave", the share of the notes matched by
pitch name and onset whose octave is right after that move.

Usage: bench/transcription_bench.py TOOL [WORK_DIR [FIRST_TAKE]]
TOOL is build/bin/tonarik_recording_notes. Each set is scored on its takes
FIRST_TAKE (0 unless given) to FIRST_TAKE + 3, on which the analysis's
settings were chosen, and on the 4 takes after them, which no setting was
ever tuned on (the rows marked "held out").
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

from transcription_renders import MELODIES_PER_TIMBRE, espeak_voice_folder, kept_or_rendered, renders


def matches(found, written, tolerance, same):
    """How many found notes match a written one: `same` pitches, onsets
    within `tolerance`, each written note matched once."""
    matched = 0
    used = [False] * len(written)
    for pitch, onset in found:
        best = None
        for index, (ref_pitch, ref_onset) in enumerate(written):
            if used[index] or not same(ref_pitch, pitch) or abs(ref_onset - onset) > tolerance:
                continue
            if best is None or abs(ref_onset - onset) < abs(written[best][1] - onset):
                best = index
        if best is not None:
            used[best] = True
            matched += 1
    return matched


def f_of(matched, found, written):
    if not found or not written or matched == 0:
        return 0.0
    precision = matched / len(found)
    recall = matched / len(written)
    return 2 * precision * recall / (precision + recall)


def f_measure(found, written, tolerance):
    return f_of(matches(found, written, tolerance, lambda a, b: a == b), found, written)


def octave_scores(found, written, tolerance):
    """F after the best octave move of the whole file, and the share of the
    notes matched by pitch name whose octave is right after it."""
    best = max(range(-3, 4), key=lambda move: f_measure([(p + 12 * move, o) for p, o in found], written, tolerance))
    moved = [(p + 12 * best, o) for p, o in found]
    by_name = matches(moved, written, tolerance, lambda a, b: (a - b) % 12 == 0)
    exact = matches(moved, written, tolerance, lambda a, b: a == b)
    return f_measure(moved, written, tolerance), exact, by_name


def ours(tool, wavs):
    started = time.perf_counter()
    out = subprocess.run([tool, *wavs], capture_output=True, text=True, check=True).stdout
    wall = time.perf_counter() - started
    notes, audio, analysis = {}, 0.0, 0.0
    current = None
    for line in out.splitlines():
        if line.startswith("# "):
            _, name, seconds, spent = line.split(" ")
            current = name
            notes[name] = []
            audio += float(seconds)
            analysis += float(spent)
        else:
            onset, _, pitch = line.split()
            notes[current].append((int(pitch), float(onset)))
    return notes, audio, analysis, wall


def aubio(wav):
    out = subprocess.run(["aubionotes", "-i", wav], capture_output=True, text=True, check=True).stdout
    notes = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3:
            notes.append((round(float(fields[0])), float(fields[1])))
    return notes


def score_file(found, written, aubio_found):
    shifted = [(pitch, onset - 0.075) for pitch, onset in aubio_found]
    moved, exact, by_name = octave_scores(found, written, 0.05)
    return {"F50": f_measure(found, written, 0.05), "F75": f_measure(found, written, 0.075), "Foct": moved,
            "exact": exact, "named": by_name, "aubio": f_measure(shifted, written, 0.05)}


def table(rows, title):
    print(title)
    print(f"{'set':22s} {'takes':>9s} {'files':>5s} {'F 50ms':>7s} {'F 75ms':>7s} {'F oct':>7s} {'octave':>7s}"
          f" {'aubio-75':>8s}")
    for (name, held_out), scores in rows.items():
        mean = {key: sum(s[key] for s in scores) / len(scores) for key in ("F50", "F75", "Foct", "aubio")}
        named = sum(s["named"] for s in scores)
        octave = sum(s["exact"] for s in scores) / max(1, named)
        print(f"{name:22s} {'held out' if held_out else 'tuned':>9s} {len(scores):5d} {mean['F50']:7.3f}"
              f" {mean['F75']:7.3f} {mean['Foct']:7.3f} {octave:7.1%} {mean['aubio']:8.3f}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    for needed in ("fluidsynth", "timidity", "espeak-ng", "sox", "soxi", "aubionotes"):
        if not shutil.which(needed):
            sys.exit(f"{needed} is missing: scripts/install-deps test installs it")
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="tonarik-transcription-")
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    tuned = set(range(first, first + MELODIES_PER_TIMBRE))
    takes = range(first, first + 2 * MELODIES_PER_TIMBRE)
    os.makedirs(work, exist_ok=True)
    made = renders(work, takes)
    espeak_voice_folder(work)
    # Renders kept in WORK_DIR from an earlier run are used again.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        written = list(pool.map(lambda item: kept_or_rendered(item[2], item[3]), made))
    files = [(name, take not in tuned, wav, notes) for (name, take, wav, _), notes in zip(made, written)]

    found, audio_seconds, analysis_seconds, our_wall = ours(tool, [wav for _, _, wav, _ in files])
    aubio_started = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        aubio_found = dict(zip([wav for _, _, wav, _ in files], pool.map(aubio, [wav for _, _, wav, _ in files])))
    aubio_wall = time.perf_counter() - aubio_started

    rows = {}
    for name, held_out, wav, notes in files:
        scores = score_file(found[wav], notes, aubio_found[wav])
        rows.setdefault((name, held_out), []).append(scores)
        if os.environ.get("TONARIK_BENCH_VERBOSE"):
            print(f"{os.path.basename(wav):34s} " + " ".join(f"{k} {v:.2f}" for k, v in scores.items()))
    table({key: value for key, value in rows.items() if not key[1]}, "Takes the settings were chosen on:")
    print()
    table({key: value for key, value in rows.items() if key[1]}, "Held-out takes:")
    every = [s for scores in rows.values() for s in scores]
    mean = sum(s["F50"] for s in every) / len(every)
    aubio_mean = sum(s["aubio"] for s in every) / len(every)
    print(f"all {len(every)} files: F 50ms {mean:.3f}, F oct {sum(s['Foct'] for s in every) / len(every):.3f},"
          f" octave {sum(s['exact'] for s in every) / max(1, sum(s['named'] for s in every)):.1%};"
          f" misses (1 - F at 50 ms): ours {1 - mean:.3f}, aubionotes with its delay removed {1 - aubio_mean:.3f}")
    # aubionotes runs four at a time, ours one process for every file.
    print(f"speed: {audio_seconds:.1f} s of audio analysed in {analysis_seconds:.2f} s"
          f" ({audio_seconds / max(analysis_seconds, 1e-9):.0f}x real time);"
          f" whole processes: ours {our_wall:.2f} s, aubionotes (4 at once) {aubio_wall:.2f} s")
    if len(sys.argv) <= 2:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
