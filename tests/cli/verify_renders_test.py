"""tonarik-convert --verify on renders made here: the program's own three
timbres at the phone's tempo through a speaker's band, a room and noise,
with no slip and with one slip of each kind. Usage: verify_renders_test.py
TONARIK_CONVERT."""

import random
import sys

import phone_renders

CASES = [("square", "none"), ("triangle", "none"), ("sine", "none")] + [
    (phone_renders.OWN_TIMBRES[i % 3], slip) for i, slip in enumerate(phone_renders.SLIPS[1:])
]


def main():
    tool = sys.argv[1]
    rng = random.Random(29)
    failures = []
    with phone_renders.work_folder() as folder:
        for sound, slip in CASES:
            result = None
            while result is None:
                result = phone_renders.one_case(tool, rng, sound, slip, rng.randrange(30, 60), folder)
            right = result["matched"] and result["status"] == 0 if slip == "none" else result["kind"] and result["status"] == 1
            if not right:
                failures.append("%s %s: entry %s, tempo x%.2f: %s" % (sound, slip, result["entry"], result["ratio"],
                                                                      " | ".join(result["lines"][:3])))
    for failure in failures:
        print("FAILED", failure)
    print("%d of %d renders right" % (len(CASES) - len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
