#!/usr/bin/env python3
"""Synthesises the game's sounds into art/sounds/ as 16-bit mono WAV files.

Every sample comes from the formulas below (tones, envelopes and seeded noise), so the files are
ours byte for byte and the same on every run. The names the game asks for are given to the
files in art/library.json ("sounds"); run this again after changing a recipe:

    tools/make_sounds.py [ART_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(n):
    return int(n * RATE)


def envelope(i, total, attack=0.005, release=None):
    """Rises over `attack` seconds, then decays exponentially to silence at the end."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    end = total / RATE
    r = release if release is not None else end
    fall = math.exp(-4.0 * t / r)
    tail = max(0.0, min(1.0, (end - t) / 0.01))  # no click at the very end
    return a * fall * tail


def tone(freq, length, shape="sine", attack=0.005, release=None, vibrato=0.0, glide=0.0):
    """One note; `glide` moves the pitch by that many Hz over the note."""
    n = seconds(length)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq + glide * (i / n) + vibrato * math.sin(2 * math.pi * 6 * t)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        elif shape == "soft-square":
            v = math.tanh(3 * math.sin(phase))
        elif shape == "saw":
            v = 2 * ((phase / (2 * math.pi)) % 1.0) - 1
        else:
            raise ValueError(shape)
        out.append(v * envelope(i, n, attack, release))
    return out


def noise(length, seed, smooth=0.5, release=None):
    """Seeded white noise through a one-pole low-pass (`smooth` near 1: darker)."""
    rng = random.Random(seed)
    n = seconds(length)
    out, last = [], 0.0
    for i in range(n):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(last * envelope(i, n, 0.001, release))
    return out


def mix(*parts):
    """Sums (start seconds, gain, samples) parts into one track."""
    length = max(seconds(start) + len(s) for start, gain, s in parts)
    out = [0.0] * length
    for start, gain, s in parts:
        o = seconds(start)
        for i, v in enumerate(s):
            out[o + i] += gain * v
    return out


def recipes():
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    return {
        # a short wooden tap
        "button.wav": mix((0, 0.6, tone(1250, 0.05, "sine", 0.001, 0.015)),
                          (0, 0.25, noise(0.02, 1, 0.3, 0.006))),
        # two notes up: into the bag
        "pickup.wav": mix((0, 0.45, tone(g5, 0.09, "triangle", 0.003, 0.06)),
                          (0.07, 0.5, tone(c6, 0.18, "triangle", 0.003, 0.1))),
        # a low falling buzz: that does not go there
        "refused.wav": mix((0, 0.35, tone(210, 0.28, "soft-square", 0.005, 0.2, glide=-70))),
        # a bright two-tone ding: it worked
        "used.wav": mix((0, 0.4, tone(880, 0.35, "sine", 0.002, 0.18)),
                        (0, 0.25, tone(1320, 0.3, "sine", 0.002, 0.12)),
                        (0.04, 0.2, tone(1760, 0.25, "sine", 0.002, 0.08))),
        # a rising sparkle: something opened up
        "reveal.wav": mix(*[(k * 0.06, 0.28, tone(c5 * 2 ** (k * 4 / 12), 0.22, "sine", 0.002,
                                                   0.09)) for k in range(6)]),
        # one click of a wheel
        "wheel.wav": mix((0, 0.5, noise(0.03, 7, 0.2, 0.008)),
                         (0, 0.3, tone(2100, 0.03, "sine", 0.0005, 0.008))),
        # a bolt slides back, then a chime
        "unlock.wav": mix((0, 0.55, tone(130, 0.12, "sine", 0.002, 0.05, glide=-40)),
                          (0, 0.35, noise(0.05, 11, 0.6, 0.02)),
                          (0.12, 0.3, tone(e5, 0.3, "triangle", 0.003, 0.14)),
                          (0.18, 0.3, tone(g5 * 2, 0.3, "triangle", 0.003, 0.14))),
        # a heavy door's creak and its thud
        "door.wav": mix((0, 0.22, tone(95, 0.75, "saw", 0.05, 0.6, vibrato=18, glide=45)),
                        (0, 0.12, noise(0.75, 13, 0.92, 0.6)),
                        (0.72, 0.6, tone(70, 0.25, "sine", 0.002, 0.08)),
                        (0.72, 0.3, noise(0.12, 17, 0.85, 0.05))),
        # a little fanfare: out
        "end.wav": mix((0.00, 0.3, tone(c5, 0.2, "triangle", 0.004, 0.15)),
                       (0.16, 0.3, tone(e5, 0.2, "triangle", 0.004, 0.15)),
                       (0.32, 0.3, tone(g5, 0.2, "triangle", 0.004, 0.15)),
                       (0.48, 0.35, tone(c6, 0.7, "triangle", 0.004, 0.4)),
                       (0.48, 0.2, tone(g5, 0.7, "triangle", 0.004, 0.4)),
                       (0.48, 0.15, tone(e5, 0.7, "triangle", 0.004, 0.4))),
    }


def write(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = min(1.0, 0.9 / peak)  # never clip
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in samples)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    os.replace(tmp, path)


def main():
    art = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "art")
    folder = os.path.join(art, "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples in recipes().items():
        path = os.path.join(folder, name)
        write(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
