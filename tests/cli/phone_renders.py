"""Renders of a phone playing a code, with the slips a user makes typing it.

A melody is made at random; a slip changes what the phone plays as the
keys pressed would change it (a press more or less on the pitch key, a star
more or less, a -> left out so the two notes' presses join, an entry left
out or entered twice). The played melody is rendered by tonarik-convert
itself (its three timbres) or by fluidsynth with General MIDI sounds like a
phone's, at the phone's own tempo, then put through a small speaker's band,
a short room echo and noise with sox. Used by the ctest of --verify and by
scripts/bench-verify.
"""

import os
import random
import re
import subprocess
import tempfile

# The code format, as the composer writes it.
SPACE = "\u3000\u3000"
MI, TI, REST = 2, 6, 7
# Presses of a pitch key and what they choose: (register, sharp).
OTHER_PRESSES = [(0, 0), (0, 1), (1, 0), (1, 1), (2, 0), (2, 1)]
MITI_PRESSES = [(0, 0), (1, 0), (2, 0)]
LENGTH_SIXTEENTHS = [4, 3, 2, 1, 16, 12, 8, 6]
PITCH_SEMITONES = [0, 2, 4, 5, 7, 9, 11]
REGISTER_BASE = [12, 0, 24]

SLIPS = ["none", "press_more", "press_less", "star_more", "star_less", "arrow_left_out", "left_out", "doubled"]
# What the first difference line says for each slip.
SLIP_MESSAGES = {
    "press_more": "のところを",
    "press_less": "のところを",
    "star_more": "* が一つ多い",
    "star_less": "* が一つ足りない",
    "arrow_left_out": "→ を押し忘れた",
    "left_out": "抜けています",
    "doubled": "二度入れた",
}
# The phone-like General MIDI sounds: square lead, music box, and for FM bells
# the vibraphone and the celesta (FluidR3's tinkle bell was heard a semitone off).
GM_SOUNDS = {"gm_square": 80, "gm_music_box": 10, "gm_vibraphone": 11, "gm_celesta": 8}
OWN_TIMBRES = ["square", "triangle", "sine"]
SOUNDFONT = "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3"
CODE_TEMPO = 120


def cycle(note):
    return MITI_PRESSES if note[0] in (MI, TI) else OTHER_PRESSES


def presses(note):
    return cycle(note).index((note[2], note[1])) + 1


def with_presses(note, count):
    register, sharp = cycle(note)[(count - 1) % len(cycle(note))]
    return (note[0], sharp, register, note[3])


def semitone(note):
    if note[0] == REST:
        return None
    return REGISTER_BASE[note[2]] + PITCH_SEMITONES[note[0]] + note[1]


def compose(notes):
    """The code text the composer writes for `notes`."""
    text, last = "", None
    for note in notes:
        pitch, _, _, length = note
        if text and pitch == last:
            text += "→" + SPACE
        if pitch == REST:
            text += "0" + (SPACE + "*×%d" % length + SPACE if length else SPACE)
        else:
            count = presses(note)
            text += str(pitch + 1) + ("×%d" % count if count > 1 else "") + SPACE
            if length == 1:
                text += "*" + SPACE
            elif length:
                text += "*×%d" % length + SPACE
        last = pitch
    return text


def random_melody(rng, count):
    """`count` entries: a walk over the phone's keys, a tenth of them rests,
    some pitches repeated, the lengths a melody mostly has."""
    notes, tone = [], rng.randrange(8, 28)
    lengths = [0] * 8 + [2] * 6 + [1] * 2 + [6] * 2 + [3, 7, 5, 4]
    while len(notes) < count:
        if notes and rng.random() < 0.1 and notes[-1][0] != REST:
            notes.append((REST, 0, 0, rng.choice([0, 2, 6])))
            continue
        if not notes or rng.random() > 0.2:
            tone = min(35, max(0, tone + rng.choice([-4, -3, -2, -1, 1, 2, 3, 4])))
        octave, step = divmod(tone, 12)
        pitch = max(i for i, s in enumerate(PITCH_SEMITONES) if s <= step)
        sharp = step - PITCH_SEMITONES[pitch]
        notes.append((pitch, sharp, [1, 0, 2][octave], rng.choice(lengths)))
    return notes


def plant_slip(rng, notes, slip):
    """The notes the phone plays after `slip`, and the entry (from 1) that
    the comparison must name; None when this melody has no place for it."""
    played = list(notes)
    n = len(notes)
    sounds = [semitone(note) for note in notes]
    places = []
    for i, note in enumerate(notes):
        if slip in ("press_more", "press_less") and note[0] != REST:
            count = presses(note) + (1 if slip == "press_more" else -1)
            if 1 <= count <= len(cycle(note)):
                places.append(i)
        elif slip == "star_more" and note[3] < 7 or slip == "star_less" and note[3] > 0:
            places.append(i)
        elif slip == "arrow_left_out" and i > 0 and note[0] != REST and notes[i - 1][0] == note[0]:
            places.append(i)
        elif slip in ("left_out", "doubled") and 0 < i < n - 1:
            # Where the entry's neighbours would make it ambiguous which
            # one was left out or doubled, or where leaving it out would
            # join its neighbours' presses, it is not planted.
            if note[0] != REST and (sounds[i - 1] == sounds[i] or sounds[i + 1] == sounds[i]):
                continue
            if note[0] == REST and (notes[i - 1][0] == REST or notes[i + 1][0] == REST):
                continue
            if slip == "left_out" and notes[i - 1][0] == notes[i + 1][0]:
                continue
            # An entry of the same key as the next one left out sounds as
            # the two joined by a → left out, when the presses come round
            # to the next one's: the phone plays the same.
            if slip == "left_out" and note[0] != REST and notes[i + 1][0] == note[0]:
                continue
            places.append(i)
    if not places:
        return None
    i = rng.choice(places)
    note = notes[i]
    if slip in ("press_more", "press_less"):
        played[i] = with_presses(note, presses(note) + (1 if slip == "press_more" else -1))
    elif slip in ("star_more", "star_less"):
        played[i] = note[:3] + (note[3] + (1 if slip == "star_more" else -1),)
    elif slip == "arrow_left_out":
        joined = with_presses(notes[i - 1], presses(notes[i - 1]) + presses(note))
        played[i - 1 : i + 1] = [joined[:3] + (note[3],)]
    elif slip == "left_out":
        del played[i]
    elif slip == "doubled":
        played.insert(i, note)
    return played, i + 1


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sox_rms(path):
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True).stderr
    return float(re.search(r"RMS\s+amplitude:\s+([0-9.e+-]+)", out).group(1))


def render(tool, notes, sound, ratio, snr_db, folder):
    """A recording of the phone playing `notes` in `sound` at `ratio` times
    the code's tempo; its path."""
    played = os.path.join(folder, "played.txt")
    with open(played, "w", encoding="utf-8") as f:
        f.write(compose(notes))
    tempo = str(round(CODE_TEMPO * ratio))
    dry = os.path.join(folder, "dry.wav")
    if sound in OWN_TIMBRES:
        run([tool, "--input-encoding", "utf-8", played, "-o", dry, "--tempo", tempo, "--wave", sound])
    else:
        midi = os.path.join(folder, "played.mid")
        run([tool, "--input-encoding", "utf-8", played, "-o", midi, "--tempo", tempo])
        data = bytearray(open(midi, "rb").read())
        data[data.index(0xC0) + 1] = GM_SOUNDS[sound]
        open(midi, "wb").write(bytes(data))
        run(["fluidsynth", "-ni", "-q", "-C", "0", "-R", "0", "-g", "0.6", "-r", "44100", "-F", dry, SOUNDFONT, midi])
    # The speaker's band, a small room, the recording's lead-in and tail.
    room = os.path.join(folder, "room.wav")
    run(["sox", dry, "-r", "44100", "-c", "1", room, "remix", "-", "highpass", "-1", "400", "lowpass", "-1", "5000",
         "reverb", "15", "50", "8", "100", "0", "0", "norm", "-6", "pad", "0.4", "0.6"])
    rms = sox_rms(room)
    seconds = float(subprocess.run(["soxi", "-D", room], capture_output=True, text=True).stdout)
    noise = os.path.join(folder, "noise.wav")
    run(["sox", "-R", "-n", "-r", "44100", "-c", "1", noise, "synth", "%.3f" % seconds, "pinknoise", "vol", "0.3"])
    scale = rms / 10 ** (snr_db / 20) / sox_rms(noise)
    recording = os.path.join(folder, "recording.wav")
    run(["sox", "-m", "-v", "1", room, "-v", "%.6f" % scale, noise, "-b", "16", recording])
    return recording, seconds


def verify(tool, recording, code_path):
    result = subprocess.run([tool, "--verify", recording, code_path], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines(), result.stderr


def one_case(tool, rng, sound, slip, count, folder):
    """One render: (named right, kind right, matched, seconds of sound,
    exit code, the output), or None when no slip of the kind fits."""
    notes = random_melody(rng, count)
    if slip == "none":
        played, entry = notes, None
    else:
        planted = plant_slip(rng, notes, slip)
        if planted is None:
            return None
        played, entry = planted
    code_path = os.path.join(folder, "code.txt")
    with open(code_path, "w", encoding="utf-8") as f:
        f.write(compose(notes))
    ratio = rng.uniform(0.6, 1.6)
    recording, seconds = render(tool, played, sound, ratio, rng.uniform(20, 30), folder)
    status, lines, err = verify(tool, recording, code_path)
    differences = [line.split("\t") for line in lines[:-1]]
    named = bool(differences) and entry is not None and differences[0][0] == str(entry)
    kind = named and SLIP_MESSAGES[slip] in differences[0][2]
    matched = bool(lines) and lines[-1].startswith("一致しました")
    return {"named": named, "kind": kind, "matched": matched, "seconds": seconds, "status": status,
            "lines": lines, "entry": entry, "ratio": ratio, "err": err}


def work_folder():
    return tempfile.TemporaryDirectory(prefix="tonarik-verify-")
