"""The aims of --verify measured on renders made here (tests/cli/phone_renders.py):
for each sound and slip, how often the first difference names the slipped
entry and its kind, and with no slip how often it says 一致しました; and how
much faster than real time the analysis runs. With ANCHOR (another build of
tonarik-convert) each render is checked by both, in the same run.

Usage: verify_bench.py TONARIK_CONVERT [RENDERS_PER_CELL [SEED [SOUNDS [ANCHOR [JOBS]]]]],
SOUNDS a comma-separated list of OWN_TIMBRES and GM_SOUNDS (all by default),
ANCHOR - for none. Renders are made and checked JOBS at a time (all cores by
default); the speed is each check's own time, so measure it with JOBS 1.
"""

import collections
import multiprocessing
import os
import random
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "cli"))
import phone_renders  # noqa: E402

SOUNDS = phone_renders.OWN_TIMBRES + list(phone_renders.GM_SOUNDS)


def score(tool, recording, code_path, slip, entry):
    start = time.perf_counter()
    _, lines, _ = phone_renders.verify(tool, recording, code_path)
    seconds = time.perf_counter() - start
    if slip == "none":
        return bool(lines) and lines[-1].startswith("一致しました"), False, seconds
    first = lines[0].split("\t") if len(lines) > 1 else ["", "", ""]
    named = first[0] == str(entry)
    return named, named and phone_renders.SLIP_MESSAGES[slip] in first[-1], seconds


def one_render(job):
    """One random code with `slip` planted, rendered in `sound` and checked
    by each tool: (sound, slip, seconds of sound, [(named, kind, seconds)])."""
    tools, sound, slip, index, seed = job
    rng = random.Random(zlib.crc32(("%s|%s|%d|%d" % (sound, slip, index, seed)).encode()))
    with phone_renders.work_folder() as folder:
        while True:
            notes = phone_renders.random_melody(rng, rng.randrange(30, 201))
            planted = (notes, None) if slip == "none" else phone_renders.plant_slip(rng, notes, slip)
            if planted is not None:
                break
        played, entry = planted
        code_path = os.path.join(folder, "code.txt")
        with open(code_path, "w", encoding="utf-8") as f:
            f.write(phone_renders.compose(notes))
        recording, seconds = phone_renders.render(tools[0], played, sound, rng.uniform(0.6, 1.6),
                                                  rng.uniform(20, 30), folder)
        return sound, slip, seconds, [score(tool, recording, code_path, slip, entry) for tool in tools]


def table(cells, sounds, which):
    print("| sound | " + " | ".join(phone_renders.SLIPS) + " |")
    print("|---|" + "---|" * len(phone_renders.SLIPS))
    for sound in sounds:
        row = []
        for slip in phone_renders.SLIPS:
            n, named, kind = cells[(sound, slip, which)]
            row.append("%.0f %%" % (100 * named / n) if slip == "none" else
                       "%.0f / %.0f %%" % (100 * named / n, 100 * kind / n))
        print("| %s (%d) | %s |" % (sound, n, " | ".join(row)))


def main():
    tools = [sys.argv[1]] + ([sys.argv[5]] if len(sys.argv) > 5 and sys.argv[5] != "-" else [])
    jobs_at_once = int(sys.argv[6]) if len(sys.argv) > 6 else os.cpu_count()
    per_cell = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    sounds = sys.argv[4].split(",") if len(sys.argv) > 4 else SOUNDS
    jobs = [(tools, sound, slip, i, seed) for sound in sounds for slip in phone_renders.SLIPS for i in range(per_cell)]
    cells = collections.defaultdict(lambda: [0, 0, 0])
    audio_seconds = 0.0
    analysis_seconds = [0.0] * len(tools)
    with multiprocessing.Pool(jobs_at_once) as pool:
        for sound, slip, seconds, results in pool.imap_unordered(one_render, jobs):
            audio_seconds += seconds
            for which, (named, kind, spent) in enumerate(results):
                cell = cells[(sound, slip, which)]
                cell[0] += 1
                cell[1] += named
                cell[2] += kind
                analysis_seconds[which] += spent
    print("First entry named / and its kind for each slip; 一致しました with none.")
    for which, tool in enumerate(tools):
        print()
        print("%s:" % tool)
        table(cells, sounds, which)
        print("%.0f s of recordings analysed in %.1f s: %.0f× real time (the whole process, %d at a time)"
              % (audio_seconds, analysis_seconds[which], audio_seconds / analysis_seconds[which], jobs_at_once))


if __name__ == "__main__":
    main()
