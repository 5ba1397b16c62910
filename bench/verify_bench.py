"""The aims of --verify measured on renders made here (tests/cli/phone_renders.py):
for each sound and slip, how often the first difference names the slipped
entry and its kind, and with no slip how often it says 一致しました; and how
much faster than real time the analysis runs. Usage: verify_bench.py
TONARIK_CONVERT [RENDERS_PER_CELL [SEED [SOUNDS]]], SOUNDS a comma-separated
list of OWN_TIMBRES and GM_SOUNDS (all of them by default)."""

import collections
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "cli"))
import phone_renders  # noqa: E402

SOUNDS = phone_renders.OWN_TIMBRES + list(phone_renders.GM_SOUNDS)


def main():
    tool = sys.argv[1]
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    sounds = sys.argv[4].split(",") if len(sys.argv) > 4 else SOUNDS
    cells = collections.defaultdict(lambda: [0, 0, 0])
    audio_seconds = 0.0
    analysis_seconds = 0.0
    with phone_renders.work_folder() as folder:
        for sound in sounds:
            for slip in phone_renders.SLIPS:
                done = 0
                while done < per_cell:
                    count = rng.randrange(30, 201)
                    notes = phone_renders.random_melody(rng, count)
                    planted = (notes, None) if slip == "none" else phone_renders.plant_slip(rng, notes, slip)
                    if planted is None:
                        continue
                    played, entry = planted
                    code_path = os.path.join(folder, "code.txt")
                    with open(code_path, "w", encoding="utf-8") as f:
                        f.write(phone_renders.compose(notes))
                    ratio = rng.uniform(0.6, 1.6)
                    recording, seconds = phone_renders.render(tool, played, sound, ratio, rng.uniform(20, 30), folder)
                    start = time.perf_counter()
                    status, lines, _ = phone_renders.verify(tool, recording, code_path)
                    analysis_seconds += time.perf_counter() - start
                    audio_seconds += seconds
                    cell = cells[(sound, slip)]
                    cell[0] += 1
                    if slip == "none":
                        cell[1] += bool(lines) and lines[-1].startswith("一致しました")
                    else:
                        first = lines[0].split("\t") if len(lines) > 1 else ["", "", ""]
                        named = first[0] == str(entry)
                        cell[1] += named
                        cell[2] += named and phone_renders.SLIP_MESSAGES[slip] in first[-1]
                    done += 1
                print("%-13s %-15s %s" % (sound, slip, cells[(sound, slip)]), file=sys.stderr, flush=True)
    print("| sound | slip | renders | first entry named | and its kind | 一致しました |")
    print("|---|---|---|---|---|---|")
    for (sound, slip), (n, named, kind) in cells.items():
        if slip == "none":
            print("| %s | none | %d | | | %.0f %% |" % (sound, n, 100 * named / n))
        else:
            print("| %s | %s | %d | %.0f %% | %.0f %% | |" % (sound, slip, n, 100 * named / n, 100 * kind / n))
    print()
    print("%.0f s of recordings analysed in %.1f s: %.0f× real time (tonarik-convert --verify, the whole process)"
          % (audio_seconds, analysis_seconds, audio_seconds / analysis_seconds))


if __name__ == "__main__":
    main()
