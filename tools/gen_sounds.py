#!/usr/bin/python3
"""Synthesise every sound effect and music loop of the game into Resources/.

Effects are built from sox tone generators (sox runs with -R, so noise and
dither are repeatable); the four music loops are rendered note by note here in
Python, with every note tail wrapped around the loop end so the loop joins
without a click. Everything is encoded by lame without tags or replay gain,
so running this twice writes the same bytes.

Usage: gen_sounds.py [RESOURCES_DIR]
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
EFFECT_PEAK_DB = -6.0     # effects peak at about -6 dBFS so the mix does not clip
MUSIC_PEAK = 0.45         # about -7 dBFS for the loops (they play under the effects)


def run(cmd):
    subprocess.run(cmd, check=True)


class Effect:
    """A sound effect made of tone parts mixed together, each part one sox call."""

    def __init__(self, tmp, name):
        self.tmp = tmp
        self.name = name
        self.parts = []

    def part(self, dur, synth, fx=(), at=0.0):
        path = os.path.join(self.tmp, "%s_%d.wav" % (self.name, len(self.parts)))
        cmd = ["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-e", "floating-point", "-b", "32", path,
               "synth", "%.4f" % dur] + synth.split() + ["gain", "-12"] + list(fx)
        if at > 0:
            cmd += ["pad", "%.4f" % at]
        run(cmd)
        self.parts.append(path)
        return self

    def note(self, freq, dur, at=0.0, wave="sine", decay="l", vol=1.0, fx=()):
        """One plucked/bell note: instant attack, fade to silence over dur."""
        return self.part(dur, "%s %.2f" % (wave, freq),
                         ["fade", decay, "0.004", "%.4f" % dur, "%.4f" % (dur * 0.95),
                          "vol", "%.3f" % vol] + list(fx), at)

    def render(self, out_wav, master=()):
        mixed = os.path.join(self.tmp, self.name + "_mix.wav")
        if len(self.parts) == 1:
            shutil.copy(self.parts[0], mixed)
        else:
            # each input at 1/n so the sum cannot clip; the level is set at the end
            cmd = ["sox", "-R", "-m"]
            for p in self.parts:
                cmd += ["-v", "%.4f" % (1.0 / len(self.parts)), p]
            run(cmd + ["-e", "floating-point", "-b", "32", mixed])
        # headroom before reverb and filters, then the final peak level
        run(["sox", "-R", "-D", mixed, "-b", "16", out_wav, "gain", "-n", "-12"] + list(master) +
            ["gain", "-n", "%.1f" % EFFECT_PEAK_DB])


def hz(note):
    """'A4' -> 440.0, 'C#5' -> ..."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = names[note[0]]
    rest = note[1:]
    if rest.startswith("#"):
        n += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        n -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + 12 * (octave - 4)) / 12.0)


def build_effects(tmp):
    """name -> Effect plus master chain; each entry returns (effect, master)."""
    fx = {}

    e = Effect(tmp, "click")
    e.part(0.045, "sine 1650", ["fade", "l", "0", "0.045", "0.04"])
    e.part(0.012, "whitenoise", ["highpass", "2500", "fade", "l", "0", "0.012", "0.011", "vol", "0.5"])
    fx["sfx-click.mp3"] = (e, [])

    e = Effect(tmp, "jump")
    e.part(0.20, "square 240-760", ["lowpass", "2600", "fade", "t", "0.005", "0.20", "0.09"])
    e.part(0.20, "sine 480-1500", ["fade", "t", "0.005", "0.20", "0.12", "vol", "0.4"])
    fx["ML2Jump_New.mp3"] = (e, [])

    e = Effect(tmp, "jump1")
    e.part(0.16, "triangle 380-980", ["fade", "t", "0.003", "0.16", "0.08"])
    fx["sfx-jump1.mp3"] = (e, [])

    e = Effect(tmp, "star")
    e.note(hz("B5"), 0.22, 0.0, "triangle", vol=0.9)
    e.note(hz("E6"), 0.45, 0.07, "triangle")
    e.note(hz("E7"), 0.30, 0.07, "sine", vol=0.25)
    fx["sfx-star collection.mp3"] = (e, ["pad", "0", "0.1", "reverb", "30"])

    e = Effect(tmp, "heart")
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        e.note(hz(n), 0.35, i * 0.07, "triangle", vol=0.8)
    e.note(hz("C7"), 0.4, 0.21, "sine", vol=0.2)
    fx["sfx-life (heart).mp3"] = (e, ["pad", "0", "0.1", "reverb", "40"])

    e = Effect(tmp, "checkpost")
    for at, n in [(0.0, "E6"), (0.16, "A6")]:
        e.note(hz(n), 0.7, at, "sine")
        e.note(hz(n) * 2.76, 0.25, at, "sine", vol=0.25)   # bell overtone
    fx["sfx-checkpost.mp3"] = (e, ["pad", "0", "0.15", "reverb", "45"])

    e = Effect(tmp, "spring")
    e.part(0.55, "sine 170-420", ["synth", "0.55", "sine", "fmod", "16",
                                  "fade", "t", "0.005", "0.55", "0.35"])
    e.part(0.05, "square 90", ["fade", "l", "0", "0.05", "0.045", "vol", "0.5"])
    fx["sfx-spring.mp3"] = (e, [])

    e = Effect(tmp, "complete")
    for i, n in enumerate(["C5", "E5", "G5"]):
        e.note(hz(n), 0.16, i * 0.12, "square", vol=0.5, fx=["lowpass", "3000"])
    for n in ["C5", "E5", "G5", "C6"]:
        e.part(0.9, "square %.2f" % hz(n), ["lowpass", "2800", "fade", "t", "0.01", "0.9", "0.5",
                                             "vol", "0.35"], at=0.36)
    e.note(hz("C7"), 0.8, 0.36, "sine", vol=0.25)
    fx["sfx-level_completed.mp3"] = (e, ["pad", "0", "0.2", "reverb", "35"])

    e = Effect(tmp, "achieve")
    for i, n in enumerate(["G5", "B5", "D6", "G6"]):
        e.note(hz(n), 0.4, i * 0.06, "triangle", vol=0.8)
    e.part(0.7, "sine %.1f" % hz("G7"), ["tremolo", "14", "80", "fade", "t", "0.1", "0.7", "0.4",
                                         "vol", "0.25"], at=0.2)
    fx["ml2_Achment.mp3"] = (e, ["pad", "0", "0.1", "reverb", "40"])

    e = Effect(tmp, "fail")
    at = 0.0
    for n, d in [("G4", 0.28), ("F#4", 0.28), ("F4", 0.28)]:
        e.part(d, "sawtooth %.2f" % hz(n), ["lowpass", "1400", "fade", "t", "0.01", "%.3f" % d, "0.06"], at=at)
        at += d + 0.04
    e.part(0.9, "sawtooth %.2f" % hz("E4"), ["lowpass", "1200", "tremolo", "6", "35",
                                               "fade", "t", "0.01", "0.9", "0.5"], at=at)
    fx["ML2Level_Fail_New.mp3"] = (e, [])

    e = Effect(tmp, "fail1")
    at = 0.0
    for n, d in [("D4", 0.3), ("C#4", 0.3), ("C4", 0.3)]:
        e.part(d, "square %.2f" % hz(n), ["lowpass", "900", "fade", "h", "0.04", "%.3f" % d, "0.1"], at=at)
        at += d + 0.05
    e.part(0.8, "square %.2f" % hz("B3"), ["lowpass", "800", "tremolo", "5", "40",
                                             "fade", "h", "0.04", "0.8", "0.45"], at=at)
    fx["sfx-level_failed1.mp3"] = (e, [])

    e = Effect(tmp, "play")
    e.part(0.45, "pinknoise", ["sinc", "600-4000", "fade", "h", "0.2", "0.45", "0.25", "vol", "0.6"])
    for i, n in enumerate(["G4", "C5", "E5", "G5"]):
        e.note(hz(n), 0.3, 0.15 + i * 0.05, "triangle", vol=0.7)
    fx["sfx-play_level.mp3"] = (e, ["pad", "0", "0.1", "reverb", "30"])

    e = Effect(tmp, "power")
    e.part(0.65, "square 200-1300", ["lowpass", "3500", "tremolo", "24", "60",
                                     "fade", "t", "0.01", "0.65", "0.2", "vol", "0.7"])
    for i, n in enumerate(["C5", "G5", "C6", "G6"]):
        e.note(hz(n), 0.22, 0.12 + i * 0.11, "triangle", vol=0.6)
    fx["PowerUp.mp3"] = (e, [])

    e = Effect(tmp, "box")
    e.part(0.18, "sawtooth 140-95", ["lowpass", "700", "tremolo", "30", "70",
                                    "fade", "t", "0.02", "0.18", "0.05", "vol", "0.45"])
    e.part(0.32, "sine 120-38", ["fade", "l", "0", "0.32", "0.3"], at=0.2)
    e.part(0.25, "brownnoise", ["lowpass", "400", "fade", "l", "0", "0.25", "0.24", "vol", "1.5"], at=0.2)
    e.part(0.08, "whitenoise", ["bandpass", "1800", "600h", "fade", "l", "0", "0.08", "0.07",
                                "vol", "0.5"], at=0.2)
    fx["Boxfallnew.mp3"] = (e, [])

    e = Effect(tmp, "thunder")
    e.part(0.12, "whitenoise", ["highpass", "1200", "fade", "l", "0", "0.12", "0.11"])
    e.part(2.2, "brownnoise", ["lowpass", "220", "tremolo", "3", "50",
                               "fade", "h", "0.05", "2.2", "1.7", "vol", "2.2"], at=0.04)
    fx["Lighteningnew.mp3"] = (e, [])

    e = Effect(tmp, "newlight")
    e.part(0.3, "sawtooth 2600-180", ["fade", "l", "0", "0.3", "0.28", "vol", "0.5"])
    e.part(0.1, "whitenoise", ["fade", "l", "0", "0.1", "0.09"])
    e.part(1.3, "brownnoise", ["lowpass", "260", "tremolo", "4", "40",
                               "fade", "h", "0.05", "1.3", "1.0", "vol", "2.0"], at=0.08)
    fx["NewLightning.mp3"] = (e, [])

    e = Effect(tmp, "small2")
    e.part(0.55, "whitenoise", ["highpass", "900", "tremolo", "38", "95",
                                "fade", "l", "0", "0.55", "0.5"])
    e.part(0.7, "brownnoise", ["lowpass", "300", "fade", "h", "0.05", "0.7", "0.5", "vol", "1.3"], at=0.05)
    fx["Lightningsmall2.mp3"] = (e, [])

    e = Effect(tmp, "smallnew")
    e.part(0.06, "whitenoise", ["highpass", "1500", "fade", "l", "0", "0.06", "0.05"])
    e.part(0.45, "whitenoise", ["bandpass", "2500", "1500h", "tremolo", "55", "90",
                                "fade", "l", "0", "0.45", "0.4", "vol", "0.8"], at=0.08)
    e.part(0.9, "brownnoise", ["lowpass", "250", "fade", "h", "0.05", "0.9", "0.7", "vol", "1.2"], at=0.1)
    fx["Lightningsmallnew.mp3"] = (e, [])

    e = Effect(tmp, "birds")
    e.part(1.1, "pinknoise", ["sinc", "500-2500", "tremolo", "9", "100",
                              "fade", "h", "0.05", "1.1", "0.4", "vol", "0.8"])
    for i, at in enumerate([0.05, 0.42, 0.78]):
        e.part(0.07, "sine 2600-3700", ["fade", "h", "0.01", "0.07", "0.03", "vol", "0.5"], at=at)
        e.part(0.06, "sine 3400-2800", ["fade", "h", "0.01", "0.06", "0.03", "vol", "0.4"], at=at + 0.09)
    fx["Birdflying.mp3"] = (e, [])
    return fx


# ---------------------------------------------------------------- music loops

class Loop:
    """A mono buffer whose writes wrap around its end (seamless loops)."""

    def __init__(self, step_samples, steps):
        self.step = step_samples
        self.n = step_samples * steps
        self.buf = [0.0] * self.n

    def add(self, start_step, samples, offset=0):
        n = self.n
        i0 = (start_step * self.step + offset) % n
        buf = self.buf
        for i, v in enumerate(samples):
            buf[(i0 + i) % n] += v


def env(i, n, attack, decay_rate):
    a = min(1.0, i / attack) if attack > 0 else 1.0
    tail = 1.0 if i < n - 200 else max(0.0, (n - i) / 200.0)
    return a * math.exp(-decay_rate * i / RATE) * tail


def tone(freq, length, harmonics, vol, attack=60, decay=3.0, vib=0.0):
    out = []
    w = 2 * math.pi * freq / RATE
    for i in range(length):
        ph = w * i + (vib * math.sin(2 * math.pi * 5.5 * i / RATE) if vib else 0.0)
        s = 0.0
        for k, amp in harmonics:
            s += amp * math.sin(k * ph)
        out.append(vol * env(i, length, attack, decay) * s)
    return out


SQUARE = [(1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14), (9, 0.11)]
TRIANGLE = [(1, 1.0), (3, -0.111), (5, 0.04), (7, -0.02)]
SAW = [(1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25), (5, 0.2), (6, 0.16)]
SOFT = [(1, 1.0), (2, 0.3), (3, 0.12)]


def pluck(freq, length, vol, rng):
    period = max(2, int(RATE / freq))
    ring = [rng.uniform(-1, 1) for _ in range(period)]
    out = []
    for i in range(length):
        a = ring[i % period]
        b = ring[(i + 1) % period]
        ring[i % period] = 0.497 * (a + b)
        out.append(vol * a * (1.0 if i < length - 150 else (length - i) / 150.0))
    return out


def kick(vol):
    out = []
    ph = 0.0
    n = int(0.22 * RATE)
    for i in range(n):
        t = i / RATE
        f = 45 + 110 * math.exp(-t * 28)
        ph += 2 * math.pi * f / RATE
        out.append(vol * math.exp(-t * 14) * math.sin(ph))
    return out


def snare(vol, rng):
    n = int(0.16 * RATE)
    return [vol * math.exp(-i / RATE * 24) * (0.75 * rng.uniform(-1, 1) +
            0.35 * math.sin(2 * math.pi * 190 * i / RATE)) for i in range(n)]


def hat(vol, rng, length=0.04):
    n = int(length * RATE)
    prev = 0.0
    out = []
    for i in range(n):
        x = rng.uniform(-1, 1)
        out.append(vol * math.exp(-i / RATE * 90) * (x - prev))
        prev = x
    return out


def parse_line(line):
    """'A3 . . E4 - -' -> [(step, note, len_steps)]; '.' rest, '-' hold."""
    notes = []
    toks = line.split()
    for i, t in enumerate(toks):
        if t in (".", "-"):
            continue
        ln = 1
        while i + ln < len(toks) and toks[i + ln] == "-":
            ln += 1
        notes.append((i, t, ln))
    return notes


def render_song(song, seed):
    rng = random.Random(seed)
    step = song["step"]
    bars = song["bars"]
    loop = Loop(step, 16 * bars)
    for voice in song["voices"]:
        kind = voice["kind"]
        pattern = " ".join(voice["pattern"])
        for s, note, ln in parse_line(pattern):
            length = ln * step + int(voice.get("tail", 0.0) * step)
            if kind == "lead":
                samples = tone(hz(note), length, voice.get("harm", SQUARE), voice["vol"],
                               decay=voice.get("decay", 2.5), vib=voice.get("vib", 0.0))
            elif kind == "bass":
                samples = tone(hz(note), length, voice.get("harm", TRIANGLE), voice["vol"],
                               attack=40, decay=voice.get("decay", 4.0))
            elif kind == "pluck":
                samples = pluck(hz(note), length + step, voice["vol"], rng)
            elif kind == "pad":
                samples = tone(hz(note), length, SOFT, voice["vol"], attack=2500, decay=0.6)
            elif kind == "drum":
                if note == "K":
                    samples = kick(voice["vol"])
                elif note == "S":
                    samples = snare(voice["vol"] * 0.8, rng)
                else:
                    samples = hat(voice["vol"] * (0.6 if note == "h" else 1.0), rng,
                                  0.09 if note == "O" else 0.04)
            else:
                raise ValueError(kind)
            loop.add(s, samples)
    peak = max(abs(v) for v in loop.buf) or 1.0
    g = MUSIC_PEAK / peak
    return [v * g for v in loop.buf]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
                               for v in samples))


DRUMS_ROCK = ["K . h . S . h . K . K h S . h h"] * 4
DRUMS_SOFT = ["K . h . h . h . S . h . h . h h"] * 4

SONGS = {
    # game scene: driving A-minor run
    "GT1.mp3": {"step": 2756, "bars": 4, "voices": [
        {"kind": "drum", "vol": 0.9, "pattern": DRUMS_ROCK},
        {"kind": "bass", "vol": 0.8, "decay": 5.0, "pattern": [
            "A2 . A2 . A3 . A2 . A2 . A2 . G2 . G3 .",
            "F2 . F2 . F3 . F2 . F2 . F2 . G2 . G3 .",
            "A2 . A2 . A3 . A2 . A2 . A2 . G2 . G3 .",
            "F2 . F2 . G2 . G2 . E2 . E2 . E3 . G#2 ."]},
        {"kind": "lead", "vol": 0.32, "decay": 3.0, "pattern": [
            "A4 - . C5 . E5 - . D5 - C5 - B4 - G4 -",
            "A4 - . C5 . F5 - . E5 - D5 - C5 - D5 -",
            "E5 - . A5 . G5 - . E5 - C5 - D5 - B4 -",
            "C5 - . A4 . D5 - . B4 - G#4 - - - B4 -"]},
        {"kind": "pluck", "vol": 0.35, "pattern": [
            "A3 E4 A4 E4 A3 E4 A4 E4 G3 D4 G4 D4 G3 D4 G4 D4",
            "F3 C4 F4 C4 F3 C4 F4 C4 G3 D4 G4 D4 G3 D4 G4 D4",
            "A3 E4 A4 E4 A3 E4 A4 E4 G3 D4 G4 D4 G3 D4 G4 D4",
            "F3 C4 F4 C4 G3 D4 G4 D4 E3 B3 E4 B3 E3 G#3 B3 E4"]}]},
    # second game tune: bright D major
    "GT2.mp3": {"step": 2600, "bars": 4, "voices": [
        {"kind": "drum", "vol": 0.85, "pattern": DRUMS_ROCK},
        {"kind": "bass", "vol": 0.8, "pattern": [
            "D2 . D3 . D2 . D3 . B1 . B2 . B1 . B2 .",
            "G1 . G2 . G1 . G2 . A1 . A2 . A1 . A2 .",
            "D2 . D3 . D2 . D3 . B1 . B2 . B1 . B2 .",
            "G1 . G2 . A1 . A2 . D2 . D3 . A1 . A2 ."]},
        {"kind": "lead", "vol": 0.3, "harm": TRIANGLE, "decay": 2.0, "vib": 0.004, "pattern": [
            "F#5 - E5 - D5 - A4 - B4 - D5 - F#5 - - -",
            "G5 - F#5 - E5 - D5 - E5 - - - C#5 - - -",
            "F#5 - A5 - F#5 - D5 - B4 - D5 - B5 - A5 -",
            "G5 - E5 - C#5 - E5 - D5 - - - - - . ."]}]},
    # third game tune: darker E minor with a steady pulse
    "GT3.mp3": {"step": 2700, "bars": 4, "voices": [
        {"kind": "drum", "vol": 0.9, "pattern": ["K . h h S . h . K h K . S . h O"] * 4},
        {"kind": "bass", "vol": 0.85, "harm": SAW, "decay": 6.0, "pattern": [
            "E2 E2 . E2 E3 . E2 . E2 E2 . E2 D3 . D2 .",
            "C2 C2 . C2 C3 . C2 . D2 D2 . D2 D3 . B1 .",
            "E2 E2 . E2 E3 . E2 . E2 E2 . E2 D3 . D2 .",
            "C2 C2 . C2 D2 D2 . D2 B1 B1 . B1 B2 . D#2 ."]},
        {"kind": "lead", "vol": 0.28, "decay": 2.0, "pattern": [
            "E5 - - - G5 - F#5 - E5 - B4 - - - . .",
            "C5 - - - E5 - D5 - B4 - - - A4 - B4 -",
            "E5 - - - G5 - A5 - B5 - A5 - G5 - F#5 -",
            "E5 - C5 - D5 - - - B4 - - - D#5 - - -"]}]},
    # main menu: relaxed C major bounce
    "menu_tuneML2.mp3": {"step": 2756, "bars": 4, "voices": [
        {"kind": "drum", "vol": 0.7, "pattern": DRUMS_SOFT},
        {"kind": "bass", "vol": 0.75, "pattern": [
            "C2 . . C3 . . G2 . A2 . . A3 . . E2 .",
            "F2 . . F3 . . C3 . G2 . . G3 . . D3 .",
            "C2 . . C3 . . G2 . A2 . . A3 . . E2 .",
            "F2 . . F3 . . G2 . C2 . . G2 . . C3 ."]},
        {"kind": "pad", "vol": 0.18, "pattern": [
            "E4 - - - - - - - E4 - - - - - - -",
            "F4 - - - - - - - D4 - - - - - - -",
            "E4 - - - - - - - E4 - - - - - - -",
            "F4 - - - - - - - E4 - - - - - - -"]},
        {"kind": "pluck", "vol": 0.5, "pattern": [
            "G4 . E5 . C5 . G4 . A4 . E5 . C5 . E5 .",
            "A4 . F5 . C5 . A4 . B4 . G5 . D5 . B4 .",
            "G4 . E5 . C5 . G4 . A4 . E5 . C5 . E5 .",
            "A4 . F5 . C5 . D5 . E5 . G5 . C6 . . ."]}]},
}


def encode(wav, mp3, bitrate):
    run(["lame", "--silent", "--noreplaygain", "-m", "m", "-b", str(bitrate), wav, mp3])


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    os.makedirs(res, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="mirelock_snd_")
    try:
        for name, (effect, master) in sorted(build_effects(tmp).items()):
            wav = os.path.join(tmp, "final_" + effect.name + ".wav")
            effect.render(wav, master)
            encode(wav, os.path.join(res, name), 56)
        for i, (name, song) in enumerate(sorted(SONGS.items())):
            wav = os.path.join(tmp, "song%d.wav" % i)
            write_wav(wav, render_song(song, 1000 + i))
            encode(wav, os.path.join(res, name), 48)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
