#!/usr/bin/env python3
"""Synthesises the game's sounds into Assets/Sounds/*.ogg (Ogg Vorbis).

    tools/sounds/make_sounds.py          write every sound
    tools/sounds/make_sounds.py --check  fail if a committed sound is out of date

Every sound is made from sine partials with soft envelopes, then encoded by Debian's `oggenc`
(vorbis-tools) with a fixed stream serial and no comments of ours, so the output is the same
bytes on every run: no time stamps, no unseeded noise. The two tunes loop without a seam: each
note's tail that runs past the end of the loop is folded back onto its start, and the encoder
keeps the exact sample count.
"""

import io
import math
import shutil
import struct
import subprocess
import sys
import wave
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOUNDS_DIR = ROOT / "Assets" / "Sounds"
RATE = 22050


def note_hz(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]] + (1 if "#" in name else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


def tone(buf, start, hz, length, gain, attack=0.005, partials=((1, 1.0), (2, 0.3), (3, 0.08)), wrap=False):
    """Adds a plucked tone: fast attack, exponential decay over `length` seconds."""
    first = int(start * RATE)
    count = int(length * RATE)
    decay = 5.0 / length
    for i in range(count):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t)
        s = sum(a * math.sin(2 * math.pi * hz * k * t) for k, a in partials)
        j = first + i
        if wrap:
            j %= len(buf)
        elif j >= len(buf):
            break
        buf[j] += gain * env * s


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def click():
    """A soft, woody tick: a short low body under a brief, rounded top."""
    buf = silence(0.06)
    tone(buf, 0, 1000, 0.045, 0.4, attack=0.002, partials=((1, 1.0), (2.4, 0.12)))
    tone(buf, 0, 360, 0.05, 0.35, attack=0.002, partials=((1, 1.0),))
    return buf


def chime():
    """A bright two-note chime for a find: a fifth up."""
    buf = silence(0.9)
    tone(buf, 0.0, note_hz("E6"), 0.5, 0.45, partials=((1, 1.0), (2, 0.2), (4.2, 0.05)))
    tone(buf, 0.11, note_hz("B6"), 0.75, 0.45, partials=((1, 1.0), (2, 0.2), (4.2, 0.05)))
    return buf


def jingle():
    """A rising jingle for a clear, ending on a held chord."""
    buf = silence(2.0)
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        tone(buf, i * 0.12, note_hz(n), 0.5, 0.3)
    for n in ["C5", "E5", "G5", "C6"]:
        tone(buf, 0.5, note_hz(n), 1.5, 0.16)
    return buf


def tune(melody, bass, beat, bars_beats):
    """A looping tune: melody and bass as (beat, note, beats long) lists."""
    length = bars_beats * beat
    buf = silence(length)
    for at, n, beats in melody:
        tone(buf, at * beat, note_hz(n), max(0.3, beats * beat * 1.6), 0.22, wrap=True)
    for at, n, beats in bass:
        tone(buf, at * beat, note_hz(n), beats * beat * 1.8, 0.2, attack=0.02,
             partials=((1, 1.0), (2, 0.15)), wrap=True)
    return buf


def menu_music():
    # 16 beats at 96 bpm: a gentle four-bar tune in C major.
    m = ["E5", "G5", "C6", "G5", "A5", "G5", "E5", "D5", "E5", "G5", "A5", "C6", "B5", "G5", "D5", "C5"]
    melody = [(i, n, 1) for i, n in enumerate(m)]
    bass = [(0, "C3", 4), (4, "A2", 4), (8, "F2", 4), (12, "G2", 4)]
    return tune(melody, bass, 60 / 96, 16)


def play_music():
    # 16 beats at 84 bpm: calmer, a pentatonic line over a slow bass, quieter than the effects.
    m = [(0, "D5", 1.5), (1.5, "E5", 0.5), (2, "G5", 2), (4, "A5", 1.5), (5.5, "G5", 0.5), (6, "E5", 2),
         (8, "D5", 1.5), (9.5, "E5", 0.5), (10, "G5", 1), (11, "B5", 1), (12, "A5", 2), (14, "G5", 2)]
    bass = [(0, "G2", 4), (4, "E2", 4), (8, "C3", 4), (12, "D3", 4)]
    return tune(m, bass, 60 / 84, 16)


# name -> (synthesis, Vorbis quality): effects a little finer, the music smaller.
SOUNDS = {
    "click": (click, 4),
    "chime": (chime, 4),
    "jingle": (jingle, 4),
    "menu_music": (menu_music, 2),
    "play_music": (play_music, 2),
}
OGG_SERIAL = 20240610  # a fixed stream serial: oggenc picks a random one otherwise


def wav_bytes(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))
    return out.getvalue()


def encode(samples, quality):
    oggenc = shutil.which("oggenc")
    if not oggenc:
        raise SystemExit("oggenc not found: install Debian's vorbis-tools (scripts/dev.sh setup)")
    run = subprocess.run([oggenc, "--quiet", f"--serial={OGG_SERIAL}", f"--quality={quality}", "-o", "-", "-"],
                         input=wav_bytes(samples), capture_output=True, check=False)
    if run.returncode != 0:
        raise SystemExit("oggenc failed: " + run.stderr.decode(errors="replace"))
    return run.stdout


def main(argv):
    check = "--check" in argv
    stale = []
    for name, (make, quality) in SOUNDS.items():
        data = encode(make(), quality)
        path = SOUNDS_DIR / f"{name}.ogg"
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            SOUNDS_DIR.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
            # The WAV clips these replace.
            (SOUNDS_DIR / f"{name}.wav").unlink(missing_ok=True)
    if stale:
        print("out of date (run tools/sounds/make_sounds.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
