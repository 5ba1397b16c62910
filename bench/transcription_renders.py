"""The melodies that bench/transcription_bench.py scores, rendered: MIDI
files through fluidsynth and timidity, voice-like takes through sox in the
styles of real singing, and syllables sung by espeak-ng; each render's
written notes (pitch, onset in seconds) beside it. Every random choice comes
from fixed random start values, so each run renders the same files.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

# The MIDI files' variable-length numbers, written as the fixtures' cutter
# writes them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "midi"))
from excerpt import encode as variable_length  # noqa: E402

SOUNDFONT = "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3"
FREEPATS = "/etc/timidity/freepats.cfg"
ESPEAK_DATA = "/usr/lib/x86_64-linux-gnu/espeak-ng-data"
RATE = 44100
# General MIDI programs, counted from 0, and the range they play well in.
INSTRUMENTS = [
    ("flute", 73, 60, 84),
    ("recorder", 74, 64, 86),
    ("ocarina", 79, 60, 84),
    ("whistle", 78, 60, 84),
    ("voice oohs", 53, 55, 76),
]
TIMIDITY_INSTRUMENTS = [
    ("timidity piano", 0, 48, 84),
    ("timidity flute", 73, 60, 88),
    ("timidity violin", 40, 55, 88),
    ("timidity clarinet", 71, 50, 82),
    ("timidity trumpet", 56, 55, 80),
]
# Voice-like renders: the source wave, the range, and the style's changes
# from the plain one (see render_voice).
VOICES = [
    ("voice-like low", "sawtooth", 45, 64, {}),
    ("voice-like high", "triangle", 57, 76, {}),
]
STYLED_VOICES = [
    ("wide vibrato", "sawtooth", 50, 70, {"vibrato": (60, 110)}),
    ("drift", "sawtooth", 50, 70, {"drift": 40}),
    ("legato", "triangle", 52, 72, {"legato": True}),
    ("consonant dips", "sawtooth", 50, 70, {"legato": True, "consonants": True}),
    ("breath noise", "triangle", 52, 72, {"breath": 0.2}),
    ("child", "triangle", 64, 86, {"formants": (1000, 2000, 3400)}),
    ("tempo drift", "sawtooth", 50, 70, {"tempo_drift": 0.25}),
]
ESPEAK_SETS = [("espeak-ng la", 48, 69)]
# espeak-ng's monotone voice sounds this many hertz under its pitch setting
# (measured with aubiopitch at 110-523 Hz).
ESPEAK_OFFSET_HZ = 9
# Syllables whose consonant is voiced, so that the written onset (the
# syllable's first sound) is where its pitch starts; a singer puts the vowel
# of "ta" on the beat and its consonant before, which a render cannot place.
SYLLABLES = ["la", "na", "ma", "ra", "lu", "no", "mi", "ne"]
MELODIES_PER_TIMBRE = 4
NOTES_PER_MELODY = 24
# Lengths in 16ths, weighted toward the common ones.
LENGTHS = [1, 2, 2, 3, 4, 4, 4, 6, 8, 8, 12, 16]



def melody(rng, low, high):
    """(pitch, onset beats, duration beats) with rests between some notes, at a tempo."""
    tempo = rng.choice([72, 84, 96, 108, 120, 132, 144])
    notes = []
    beat = 0.0
    pitch = rng.randint(low + 4, high - 4)
    for _ in range(NOTES_PER_MELODY):
        length = rng.choice(LENGTHS) / 4
        # 16ths only where they can be sung: not too fast.
        if length == 0.25 and tempo > 120:
            length = 0.5
        move = rng.choice([0, 0, 1, -1, 2, -2, 2, -2, 3, -3, 4, -5, 5, 7, -7, 12, -12])
        pitch = min(high, max(low, pitch + move))
        notes.append((pitch, beat, length))
        beat += length
        if rng.random() < 0.15:
            beat += rng.choice([1, 2, 4]) / 4
    return tempo, notes


def midi_file(tempo, notes, program, articulation):
    division = 480
    events = []
    for pitch, onset, length in notes:
        start = round(onset * division)
        events.append((start, 1, bytes([0x90, pitch, 96])))
        events.append((start + round(length * articulation * division), 0, bytes([0x80, pitch, 0])))
    events.sort()
    track = bytearray()
    track += b"\x00\xFF\x51\x03" + round(60_000_000 / tempo).to_bytes(3, "big")
    track += b"\x00" + bytes([0xC0, program])
    now = 0
    for when, _, data in events:
        track += variable_length(when - now) + data
        now = when
    track += b"\x00\xFF\x2F\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def reference(tempo, notes, lead):
    return [(pitch, lead + onset * 60 / tempo) for pitch, onset, _ in notes]


def sox(*args):
    subprocess.run(["sox", "-R", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def clock(tempo, notes, drift):
    """Seconds from the first onset at a beat, with the tempo drifting by
    `drift` of itself (slower when positive) from the first note to the last."""
    total = max(1.0, notes[-1][1] + notes[-1][2])
    seconds = 60 / tempo
    return lambda beat: seconds * (beat + drift * beat * beat / (2 * total))


def silence(path, seconds):
    sox("-n", "-r", str(RATE), "-c", "1", path, "trim", "0", f"{max(0.0, seconds):.4f}")


def voice_note(path, rng, wave, hz, sung, style, previous_hz):
    """One sung note: onset glide (a scoop from under, a glide from the note
    before when legato, an overshoot after a consonant), vibrato, fades."""
    bends = []
    used = 0.0
    if style.get("legato") and previous_hz and abs(hz / previous_hz - 1) > 0.01:
        # The glide's last 2 semitones: sox's bend over a wider leap leaves a
        # tone at a third of the pitch.
        cents = max(-200.0, min(200.0, 1200 * math.log2(hz / previous_hz)))
        glide = rng.uniform(0.03, 0.06)
        start_hz = hz * 2 ** (-cents / 1200)
        bends.append(f"0,{cents:.1f},{glide:.3f}")
        used = glide
    else:
        start_hz = hz
    if style.get("consonants") and rng.random() < 0.5 and not bends:
        over = rng.uniform(100, 200)
        start_hz = hz * 2 ** (over / 1200)
        bends.append(f"0,{-over:.1f},0.060")
        used = 0.06
    scoop = 0 if bends else rng.choice([0, 0, 60, 100])
    if scoop:
        glide = rng.uniform(0.04, 0.07)
        bends.append(f"0,{scoop},{glide:.3f}")
        start_hz = hz * 2 ** (-scoop / 1200)
        used = glide
    low, high = style.get("vibrato", (15, 40))
    depth = rng.uniform(low, high)
    period = 1 / rng.uniform(4.5, 6.5)
    wait = 0.15
    if used + wait + period < sung - 0.05:
        bends.append(f"{wait:.3f},{depth:.1f},{period / 4:.3f}")
        used += wait + period / 4
        sign = -1
        while used + period / 2 < sung - 0.05:
            bends.append(f"0,{sign * 2 * depth:.1f},{period / 2:.3f}")
            used += period / 2
            sign = -sign
    effects = ["synth", f"{sung:.4f}", wave, f"{start_hz:.3f}"]
    if bends:
        effects += ["vol", "0.5", "bend", "-f", "80", "-o", "32", *bends]
    fade_in, fade_out = (0.01, 0.01) if style.get("legato") else (0.03, 0.05)
    if style.get("consonants"):
        fade_in, fade_out = 0.04, 0.03
    effects += ["fade", "q", f"{fade_in}", f"{sung:.4f}", f"{fade_out}", "vol", f"{rng.uniform(0.5, 0.9):.2f}"]
    sox("-n", "-r", str(RATE), "-c", "1", path, *effects)


def render_voice(work, name, wave, low, high, rng, style):
    tempo, notes = melody(rng, low, high)
    base = os.path.join(work, name.replace(" ", "_"))
    time_of = clock(tempo, notes, rng.uniform(-1, 1) * style["tempo_drift"] if "tempo_drift" in style else 0)
    drift_end = rng.choice([-1, 1]) * style["drift"] * rng.uniform(0.7, 1) if "drift" in style else 0
    pieces = []
    written = []
    lead = 0.3
    now = 0.0
    silence(base + "_lead.wav", lead)
    pieces.append(base + "_lead.wav")
    previous_hz = None
    for index, (pitch, onset, length) in enumerate(notes):
        start = time_of(onset)
        seconds = time_of(onset + length) - start
        written.append((pitch, lead + start))
        if start > now + 0.001:
            silence(f"{base}_r{index}.wav", start - now)
            pieces.append(f"{base}_r{index}.wav")
            previous_hz = None
        follows = index + 1 < len(notes) and abs(notes[index + 1][1] - onset - length) < 1e-9
        sung = seconds if style.get("legato") and follows else seconds * rng.uniform(0.8, 0.95)
        cents = drift_end * index / max(1, len(notes) - 1)
        hz = 440 * 2 ** ((pitch - 69 + cents / 100) / 12)
        if style.get("consonants"):
            burst = rng.uniform(0.025, 0.045)
            sox("-n", "-r", str(RATE), "-c", "1", f"{base}_c{index}.wav", "synth", f"{burst:.4f}", "pinknoise",
                "vol", "0.08")
            pieces.append(f"{base}_c{index}.wav")
            sung -= burst
        voice_note(f"{base}_n{index}.wav", rng, wave, hz, sung, style, previous_hz)
        pieces.append(f"{base}_n{index}.wav")
        previous_hz = hz
        gap = seconds - sung - (burst if style.get("consonants") else 0)
        if gap > 0.0005:
            silence(f"{base}_g{index}.wav", gap)
            pieces.append(f"{base}_g{index}.wav")
            previous_hz = None
        now = start + seconds
    dry = base + "_dry.wav"
    sox(*pieces, dry)
    duration = float(subprocess.run(["soxi", "-D", dry], capture_output=True, text=True, check=True).stdout)
    breath = base + "_breath.wav"
    sox("-n", "-r", str(RATE), "-c", "1", breath, "synth", f"{duration:.4f}", "pinknoise", "vol",
        f"{style.get('breath', 0.03)}")
    first, second, third = style.get("formants", (600, 1200, 2600))
    wav = base + ".wav"
    sox("-m", dry, breath, wav, "equalizer", str(first), "2q", "8", "equalizer", str(second), "3q", "5",
        "equalizer", str(third), "3q", "4", "lowpass", "5000", "reverb", "25", "50", "40", "gain", "-n", "-3")
    for piece in pieces + [dry, breath]:
        if os.path.exists(piece):
            os.remove(piece)
    return wav, written


def espeak_voice_folder(work):
    """espeak-ng's data with a monotone voice per pitch wanted added to it."""
    folder = os.path.join(work, "espeak")
    data = os.path.join(folder, "espeak-ng-data")
    if not os.path.isdir(data):
        os.makedirs(os.path.join(data, "voices", "!v"))
        for name in ("phontab", "phonindex", "phondata", "intonations", "it_dict", "lang"):
            os.symlink(os.path.join(ESPEAK_DATA, name), os.path.join(data, name))
    return folder


def espeak_syllable(folder, path, syllable, hz, speed):
    voice = f"mono{round(hz + ESPEAK_OFFSET_HZ)}"
    voice_file = os.path.join(folder, "espeak-ng-data", "voices", "!v", voice)
    if not os.path.exists(voice_file):
        # Written whole under another name first: renders run side by side.
        with tempfile.NamedTemporaryFile("w", dir=os.path.dirname(voice_file), delete=False) as out:
            out.write(f"name {voice}\nlanguage it\npitch {round(hz + ESPEAK_OFFSET_HZ)} {round(hz + ESPEAK_OFFSET_HZ)}\n")
        os.replace(out.name, voice_file)
    subprocess.run(["espeak-ng", "-v", f"it+{voice}", "-s", str(speed), "-w", path, syllable], check=True,
                   env={**os.environ, "ESPEAK_DATA_PATH": folder}, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def render_espeak(work, name, low, high, rng):
    tempo, notes = melody(rng, low, high)
    folder = espeak_voice_folder(work)
    base = os.path.join(work, name.replace(" ", "_"))
    time_of = clock(tempo, notes, 0)
    lead = 0.3
    pieces = [base + "_lead.wav"]
    silence(pieces[0], lead)
    written = []
    now = 0.0
    for index, (pitch, onset, length) in enumerate(notes):
        start = time_of(onset)
        seconds = time_of(onset + length) - start
        written.append((pitch, lead + start))
        if start > now + 0.001:
            silence(f"{base}_r{index}.wav", start - now)
            pieces.append(f"{base}_r{index}.wav")
        raw = f"{base}_s{index}.wav"
        espeak_syllable(folder, raw, rng.choice(SYLLABLES), 440 * 2 ** ((pitch - 69) / 12), rng.randint(90, 150))
        natural = f"{base}_t{index}.wav"
        # The syllable from its first sound to its last, at the render rate.
        sox(raw, "-r", str(RATE), natural, "silence", "1", "0.005", "-45d", "reverse", "silence", "1", "0.005",
            "-45d", "reverse")
        heard = float(subprocess.run(["soxi", "-D", natural], capture_output=True, text=True, check=True).stdout)
        # Stretched to at most twice its length: further, its fall in level
        # would be a second's fade no singer makes; a long note is sung
        # detached instead.
        sung = min(seconds * rng.uniform(0.85, 0.97), 2 * heard)
        note = f"{base}_n{index}.wav"
        # sox's tempo stretches by at most 10 times in one step.
        stretch = []
        factor = heard / sung
        while factor < 0.3:
            stretch += ["tempo", "-s", "0.5"]
            factor *= 2
        stretch += ["tempo", "-s", f"{factor:.4f}"]
        sox(natural, note, *stretch, "pad", "0", "0.1", "trim", "0", f"{sung:.4f}", "fade", "q", "0.005",
            f"{sung:.4f}", "0.03")
        pieces.append(note)
        gap = f"{base}_g{index}.wav"
        silence(gap, seconds - sung)
        pieces.append(gap)
        for kept in (raw, natural):
            os.remove(kept)
        now = start + seconds
    wav = base + ".wav"
    dry = base + "_dry.wav"
    sox(*pieces, dry)
    sox(dry, wav, "reverb", "15", "50", "30", "gain", "-n", "-3")
    for piece in pieces + [dry]:
        os.remove(piece)
    return wav, written


def kept_or_rendered(wav, render):
    """The written notes of a render kept from an earlier run in the same
    WORK_DIR, else the render made now."""
    written_file = wav + ".notes"
    if os.path.exists(wav) and os.path.exists(written_file):
        with open(written_file) as kept:
            return [(int(p), float(o)) for p, o in (line.split() for line in kept)]
    made, written = render()
    assert made == wav, (made, wav)
    with open(written_file, "w") as out:
        out.writelines(f"{p} {o}\n" for p, o in written)
    return written


def render_midi(work, name, number, program, low, high, take, synthesizer):
    rng = random.Random(1000 * number + take)
    tempo, notes = melody(rng, low, high)
    mid = os.path.join(work, f"{name}_{take}.mid".replace(" ", "_"))
    wav = mid[:-4] + ".wav"
    articulation = rng.uniform(0.8, 0.95)
    with open(mid, "wb") as out:
        out.write(midi_file(tempo, notes, program, articulation))
    if synthesizer == "fluidsynth":
        command = ["fluidsynth", "-ni", "-q", "-r", str(RATE), "-F", wav, SOUNDFONT, mid]
    else:
        command = ["timidity", "-c", FREEPATS, "-Ow", "--output-mono", "-s", str(RATE), "-o", wav, mid]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return wav, reference(tempo, notes, 0.0)


def renders(work, takes):
    """(set, take, wav, render) for every take of every set; `render` makes
    the file and gives its written notes."""
    out = []
    for take in takes:
        for number, (name, program, low, high) in enumerate(INSTRUMENTS):
            wav = os.path.join(work, f"{name}_{take}.wav".replace(" ", "_"))
            out.append((name, take, wav, lambda n=number, p=program, lo=low, hi=high, nm=name, t=take:
                        render_midi(work, nm, n, p, lo, hi, t, "fluidsynth")))
        for number, (name, program, low, high) in enumerate(TIMIDITY_INSTRUMENTS):
            wav = os.path.join(work, f"{name}_{take}.wav".replace(" ", "_"))
            out.append((name, take, wav, lambda n=number, p=program, lo=low, hi=high, nm=name, t=take:
                        render_midi(work, nm, 20 + n, p, lo, hi, t, "timidity")))
        for number, (name, wave, low, high, style) in enumerate(VOICES + STYLED_VOICES):
            wav = os.path.join(work, f"{name}_{take}.wav".replace(" ", "_"))
            seed = 5000 + 1000 * number + take if number < len(VOICES) else 30000 + 1000 * number + take
            out.append((name, take, wav, lambda s=seed, nm=name, w=wave, lo=low, hi=high, st=style, t=take:
                        render_voice(work, f"{nm} {t}", w, lo, hi, random.Random(s), st)))
        for number, (name, low, high) in enumerate(ESPEAK_SETS):
            wav = os.path.join(work, f"{name}_{take}.wav".replace(" ", "_"))
            out.append((name, take, wav, lambda s=60000 + 1000 * number + take, nm=name, lo=low, hi=high, t=take:
                        render_espeak(work, f"{nm} {t}", lo, hi, random.Random(s))))
    return out
