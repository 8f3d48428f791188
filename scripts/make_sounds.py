#!/usr/bin/env python3
"""Synthesises the game's sounds as 16-bit mono WAV files under content/Sounds/.

Everything is made from oscillators, noise and envelopes in this file, with a fixed random
seed, so running it again gives the same bytes. Every note fades in and out (no clicks), and
the music is rendered into a ring buffer as long as the loop, so tails that ring past the end
come back in at the start and the loop point is seamless.

    python3 scripts/make_sounds.py [output-folder]
"""

import math
import os
import random
import struct
import sys
import wave

MUSIC_RATE = 22050   # the music is soft and low; 22.05 kHz keeps the file small
EFFECT_RATE = 44100
TABLE_SIZE = 4096


def wavetable(partials):
    """One period of a sum of harmonics [(harmonic, amplitude)], peak normalised to 1."""
    table = [0.0] * TABLE_SIZE
    for h, a in partials:
        for i in range(TABLE_SIZE):
            table[i] += a * math.sin(2 * math.pi * h * i / TABLE_SIZE)
    peak = max(abs(x) for x in table) or 1.0
    return [x / peak for x in table]


SINE = wavetable([(1, 1.0)])
PAD = wavetable([(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)])
FLUTE = wavetable([(1, 1.0), (2, 0.18), (3, 0.22), (5, 0.04)])
BASS = wavetable([(1, 1.0), (2, 0.45), (3, 0.12)])
REED = wavetable([(1, 1.0), (3, 0.33), (5, 0.16), (7, 0.07)])


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C4', 'F#5', 'Bb3' -> MIDI number."""
    pitch = NOTE_INDEX[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        pitch -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


def adsr(t, length, attack, decay, sustain, release):
    """Envelope at time t of a note held for `length` seconds, then released."""
    if t < 0:
        return 0.0
    if t < attack:
        level = t / attack
    elif t < attack + decay:
        level = 1.0 - (1.0 - sustain) * (t - attack) / decay
    else:
        level = sustain
    if t > length:
        r = (t - length) / release
        if r >= 1:
            return 0.0
        # the level it had when released, fading on a cosine so the end has no corner
        held = adsr(length, length + 1, attack, decay, sustain, release)
        return held * 0.5 * (1 + math.cos(math.pi * r))
    return level


class Buffer:
    """A mono float buffer; with ring=True writes past the end wrap to the start."""

    def __init__(self, seconds, rate, ring=False):
        self.rate = rate
        self.data = [0.0] * int(round(seconds * rate))
        self.ring = ring

    def add(self, start_seconds, samples):
        n = len(self.data)
        i0 = int(round(start_seconds * self.rate))
        # whatever a sound's own envelope leaves at its end is faded over the last 5 ms
        tail = min(len(samples), int(0.005 * self.rate))
        samples = list(samples)
        for k in range(tail):
            samples[len(samples) - tail + k] *= 0.5 * (1 + math.cos(math.pi * (k + 1) / tail))
        for k, s in enumerate(samples):
            i = i0 + k
            if self.ring:
                i %= n
            elif i >= n:
                break
            self.data[i] += s

    def normalise(self, peak):
        top = max(abs(x) for x in self.data) or 1.0
        self.data = [x * peak / top for x in self.data]


def tone(rate, table, hz, length, env, gain=1.0, vibrato=0.0, vibrato_hz=5.0, glide=None, detune=0.0):
    """Samples of one note: a wavetable oscillator (optionally two, detuned) under an envelope.

    env(t) gives the level; the note lasts until the envelope's release is over (the caller
    passes the total length). glide=(to_hz, seconds) bends the pitch.
    """
    out = []
    phase = 0.0
    phase2 = 0.25
    step = TABLE_SIZE / rate
    for k in range(int(length * rate)):
        t = k / rate
        f = hz
        if glide:
            to_hz, secs = glide
            f = hz + (to_hz - hz) * min(1.0, t / secs)
        if vibrato:
            # vibrato comes in gently after the attack
            f *= 1.0 + vibrato * min(1.0, t / 0.3) * math.sin(2 * math.pi * vibrato_hz * t)
        s = table[int(phase) % TABLE_SIZE]
        if detune:
            s = 0.5 * (s + table[int(phase2) % TABLE_SIZE])
            phase2 += f * (1 + detune) * step
        phase += f * step
        out.append(s * env(t) * gain)
    return out


def bell(rate, hz, length, gain, decay=0.35):
    """A soft struck bell: a few partials, the higher ones dying away faster."""
    partials = [(1.0, 1.0, decay), (2.0, 0.35, decay * 0.5), (3.01, 0.12, decay * 0.3), (4.2, 0.06, decay * 0.2)]
    out = []
    for k in range(int(length * rate)):
        t = k / rate
        attack = min(1.0, t / 0.004)
        fade = 0.5 * (1 + math.cos(math.pi * max(0.0, (t - length + 0.05) / 0.05))) if t > length - 0.05 else 1.0
        s = 0.0
        for mult, amp, tau in partials:
            s += amp * math.exp(-t / tau) * math.sin(2 * math.pi * hz * mult * t)
        out.append(s * attack * fade * gain)
    return out


# ---------------------------------------------------------------- music

BPM = 80
BEAT = 60.0 / BPM
BAR = 4 * BEAT
CHORDS = [  # one per bar: (bass root, chord tones)
    ("C3", ["C4", "E4", "G4"]),
    ("A2", ["A3", "C4", "E4"]),
    ("F2", ["F3", "A3", "C4"]),
    ("G2", ["G3", "B3", "D4"]),
    ("C3", ["C4", "E4", "G4"]),
    ("E2", ["G3", "B3", "E4"]),
    ("F2", ["F3", "A3", "C4"]),
    ("G2", ["G3", "B3", "D4", "F4"]),
]
MELODY = [  # (note or None for a rest, beats), two bars to a line
    ("E5", 1), ("G5", 1), ("C6", 1.5), ("B5", 0.5), ("A5", 2), ("E5", 1), ("G5", 1),
    ("F5", 1), ("A5", 1), ("C6", 1), ("A5", 1), ("G5", 2), ("F5", 0.5), ("E5", 0.5), ("D5", 1),
    ("E5", 1), ("G5", 1), ("C6", 1), ("E6", 1), ("D6", 1.5), ("B5", 0.5), ("G5", 2),
    ("A5", 1), ("C6", 1), ("F5", 1), ("A5", 1), ("G5", 2), ("D5", 1), (None, 1),
]


def make_bgm1():
    loop = BAR * len(CHORDS)  # 24 s
    buf = Buffer(loop, MUSIC_RATE, ring=True)
    rate = MUSIC_RATE
    rng = random.Random(1)

    for bar, (root, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        # pad: the chord held for the bar, swelling in and overlapping the next one
        for n in chord:
            env = lambda t: adsr(t, BAR, 0.6, 0.8, 0.7, 1.2)
            buf.add(t0, tone(rate, PAD, midi_hz(note(n)), BAR + 1.2, env, gain=0.055, detune=0.004))
        # bass: root on beat 1, fifth on beat 3, with a pickup on the last eighth
        r = note(root)
        for beat, n, held in ((0, r, 1.8), (2, r + 7, 1.3), (3.5, r + 12, 0.35)):
            env = lambda t, h=held: adsr(t, h, 0.012, 0.3, 0.55, 0.2)
            buf.add(t0 + beat * BEAT, tone(rate, BASS, midi_hz(n), held + 0.2, env, gain=0.20))
        # arpeggio: eighths up and down the chord an octave above the pad, softly struck
        tones = [note(n) + 12 for n in chord[:3]]
        pattern = [tones[0], tones[1], tones[2], tones[1]] * 2
        for i, n in enumerate(pattern):
            gain = 0.05 if i % 2 == 0 else 0.035
            buf.add(t0 + i * BEAT / 2, bell(rate, midi_hz(n), 0.7, gain, decay=0.22))
        # a soft kick on 1 and 3, a brushed tick on the off-beats
        for beat in (0, 2):
            kick = []
            for k in range(int(0.25 * rate)):
                t = k / rate
                f = 48 + 70 * math.exp(-t / 0.03)
                env = min(1.0, t / 0.003) * math.exp(-t / 0.07)
                kick.append(math.sin(2 * math.pi * f * t) * env * 0.16)
            buf.add(t0 + beat * BEAT, kick)
        for i in range(8):
            if i % 2 == 1:
                tick, low = [], 0.0
                for k in range(int(0.06 * rate)):
                    t = k / rate
                    white = rng.uniform(-1, 1)
                    low += 0.35 * (white - low)  # take the hiss off the top
                    env = min(1.0, t / 0.002) * math.exp(-t / 0.012)
                    tick.append((white - low) * env * 0.03)
                buf.add(t0 + i * BEAT / 2, tick)

    # melody: a soft flute-like voice with a slow vibrato
    t = 0.0
    for n, beats in MELODY:
        length = beats * BEAT
        if n is not None:
            held = max(0.1, length - 0.06)
            env = lambda x, h=held: adsr(x, h, 0.04, 0.2, 0.75, 0.25)
            buf.add(t, tone(rate, FLUTE, midi_hz(note(n)), held + 0.25, env, gain=0.13, vibrato=0.004))
        t += length
    assert abs(t - loop) < 1e-9, "the melody fills the loop exactly"

    # gentle saturation to round off the peaks, then leave headroom
    buf.data = [math.tanh(1.2 * x) for x in buf.data]
    buf.normalise(0.8)
    return buf


# ---------------------------------------------------------------- effects

def make_click():
    buf = Buffer(0.06, EFFECT_RATE)
    rate = EFFECT_RATE
    rng = random.Random(2)
    out = []
    low = 0.0
    for k in range(int(0.05 * rate)):
        t = k / rate
        env = min(1.0, t / 0.0008) * math.exp(-t / 0.008)
        white = rng.uniform(-1, 1)
        low += 0.2 * (white - low)
        s = 0.7 * math.sin(2 * math.pi * 1500 * t) + 0.25 * math.sin(2 * math.pi * 3100 * t) + 0.3 * low
        out.append(s * env)
    buf.add(0, out)
    buf.normalise(0.7)
    return buf


def make_pickup():
    buf = Buffer(0.45, EFFECT_RATE)
    rate = EFFECT_RATE
    buf.add(0.0, bell(rate, midi_hz(note("E6")), 0.12, 0.6, decay=0.08))
    buf.add(0.07, bell(rate, midi_hz(note("B6")), 0.38, 0.8, decay=0.15))
    # a faint upward sparkle under the two notes
    env = lambda t: adsr(t, 0.15, 0.01, 0.05, 0.6, 0.1)
    buf.add(0.0, tone(rate, SINE, 1200, 0.25, env, gain=0.15, glide=(2400, 0.2)))
    buf.normalise(0.75)
    return buf


def make_win():
    buf = Buffer(1.9, EFFECT_RATE)
    rate = EFFECT_RATE
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        buf.add(i * 0.11, bell(rate, midi_hz(note(n)), 0.5, 0.55, decay=0.18))
    # the chord rings out
    for n in ["C5", "E5", "G5", "C6", "E6"]:
        env = lambda t: adsr(t, 0.55, 0.03, 0.3, 0.6, 0.8)
        buf.add(0.44, tone(rate, PAD, midi_hz(note(n)), 1.4, env, gain=0.16, vibrato=0.003, detune=0.003))
    buf.add(0.44, bell(rate, midi_hz(note("G6")), 1.2, 0.25, decay=0.4))
    buf.normalise(0.8)
    return buf


def make_lose():
    buf = Buffer(1.5, EFFECT_RATE)
    rate = EFFECT_RATE
    steps = [("G4", 0.0, 0.22), ("E4", 0.26, 0.22), ("C4", 0.52, 0.55)]
    for n, start, held in steps:
        hz = midi_hz(note(n))
        glide = (hz * 2 ** (-1 / 12), 0.5) if n == "C4" else None
        env = lambda t, h=held: adsr(t, h, 0.015, 0.1, 0.7, 0.35)
        buf.add(start, tone(rate, REED, hz, held + 0.35, env, gain=0.5, vibrato=0.01 if n == "C4" else 0, glide=glide))
    buf.normalise(0.75)
    return buf


def make_itempanel():
    buf = Buffer(0.4, EFFECT_RATE)
    rate = EFFECT_RATE
    rng = random.Random(3)
    out = []
    low = band = 0.0
    length = 0.32
    for k in range(int(length * rate)):
        t = k / rate
        x = t / length
        env = math.sin(math.pi * x) ** 2
        # a state-variable filter sweeping up through the noise: the whoosh
        cutoff = 300 + 2500 * x
        f = 2 * math.sin(math.pi * cutoff / rate)
        white = rng.uniform(-1, 1)
        low += f * band
        high = white - low - 0.7 * band
        band += f * high
        pop = math.sin(2 * math.pi * (420 * t + 500 * t * t)) * math.exp(-t / 0.08) * min(1.0, t / 0.003)
        out.append(0.6 * band * env + 0.35 * pop * env ** 0.5)
    buf.add(0, out)
    buf.normalise(0.6)
    return buf


def make_ticking():
    """One second of a clock's tick and tock, made to loop without a seam."""
    buf = Buffer(1.0, EFFECT_RATE, ring=True)
    rate = EFFECT_RATE
    rng = random.Random(4)
    for start, hz in ((0.0, 2300), (0.5, 1700)):
        out = []
        low = 0.0
        for k in range(int(0.04 * rate)):
            t = k / rate
            env = min(1.0, t / 0.0005) * math.exp(-t / 0.006)
            white = rng.uniform(-1, 1)
            low += 0.3 * (white - low)
            body = math.sin(2 * math.pi * 420 * t) * math.exp(-t / 0.015)
            out.append((0.5 * math.sin(2 * math.pi * hz * t) + 0.35 * low) * env + 0.3 * body)
        buf.add(start, out)
    buf.normalise(0.55)
    return buf


def make_crickets():
    """A night loop: crickets chirping in pulses over a soft breeze; a ring buffer, so it loops."""
    loop = 4.0
    rate = MUSIC_RATE
    buf = Buffer(loop, rate, ring=True)
    rng = random.Random(5)
    # two crickets a little apart in pitch and tempo, each chirp three quick pulses
    for hz, period, offset, gain in ((4200, 1.0, 0.0, 0.22), (3650, 1.333, 0.41, 0.16)):
        t = offset
        while t < loop - 1e-9:
            for p in range(3):
                pulse = []
                length = 0.028
                for k in range(int(length * rate)):
                    x = k / rate
                    env = math.sin(math.pi * x / length) ** 2
                    pulse.append(math.sin(2 * math.pi * hz * x) * env * gain)
                buf.add(t + p * 0.045, pulse)
            t += period
    # a breeze: low, slowly swelling noise, its swell a whole number of cycles over the loop
    low = 0.0
    breeze = []
    for k in range(int(loop * rate)):
        x = k / rate
        low += 0.02 * (rng.uniform(-1, 1) - low)
        breeze.append(low * 0.35 * (0.6 + 0.4 * math.sin(2 * math.pi * x / loop)))
    # the noise is faded in and out over 0.5 s where it wraps, so the seam has no step
    fade = int(0.5 * rate)
    n = len(breeze)
    for k in range(fade):
        w = 0.5 * (1 - math.cos(math.pi * k / fade))
        breeze[k] *= w
        breeze[n - 1 - k] *= w
    buf.add(0, breeze)
    buf.normalise(0.5)
    return buf


# ---------------------------------------------------------------- output

def write_wav(path, buf):
    frames = bytearray()
    for x in buf.data:
        v = int(round(max(-1.0, min(1.0, x)) * 32767))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(buf.rate)
        w.writeframes(bytes(frames))


SOUNDS = {
    "click": make_click,
    "pickup": make_pickup,
    "win": make_win,
    "lose": make_lose,
    "itempanel": make_itempanel,
    "bgm1": make_bgm1,
    "ticking": make_ticking,
    "crickets": make_crickets,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "Sounds")
    os.makedirs(folder, exist_ok=True)
    for name, make in SOUNDS.items():
        buf = make()
        path = os.path.join(folder, name + ".wav")
        write_wav(path, buf)
        print(f"{name}.wav  {len(buf.data) / buf.rate:6.2f} s  {os.path.getsize(path) // 1024} KiB")


if __name__ == "__main__":
    main()
