#!/usr/bin/env python3
"""Writes the background music shipped with the desktop program: a few short tunes of our own,
synthesised from the pentatonic scale into 16-bit mono WAV files.

usage: make-music.py OUTPUT_FOLDER
"""

import array
import math
import os
import sys
import wave

RATE = 16000

# Semitones above A4 of the pentatonic notes used below.
NOTES = {
    "G3": -14, "A3": -12, "C4": -9, "D4": -7, "E4": -5, "G4": -2, "A4": 0,
    "C5": 3, "D5": 5, "E5": 7, "G5": 10, "A5": 12,
}

# The top-level CMakeLists.txt lists these file names as the build outputs.
# name: (beats per minute, [(melody note, beats)], bass note per bar of four beats)
TUNES = {
    "清晨序曲.wav": (96, [
        ("C4", 1), ("D4", 1), ("E4", 1), ("G4", 1), ("A4", 2), ("G4", 2),
        ("E4", 1), ("G4", 1), ("A4", 1), ("C5", 1), ("D5", 2), ("C5", 2),
        ("A4", 1), ("G4", 1), ("E4", 1), ("D4", 1), ("E4", 2), ("G4", 2),
        ("D4", 1), ("E4", 1), ("D4", 1), ("C4", 1), ("C4", 4),
    ], ["C4", "G3", "A3", "C4", "C4", "G3", "A3", "C4", "C4", "C4"]),
    "午后小憩.wav": (72, [
        ("E5", 2), ("D5", 1), ("C5", 1), ("A4", 2), ("G4", 2),
        ("A4", 1), ("C5", 1), ("D5", 2), ("E5", 4),
        ("G5", 2), ("E5", 1), ("D5", 1), ("C5", 2), ("A4", 2),
        ("G4", 1), ("A4", 1), ("C5", 2), ("A4", 4),
    ], ["A3", "C4", "A3", "C4", "G3", "A3", "G3", "A3"]),
    "收盘时光.wav": (84, [
        ("A4", 1), ("C5", 1), ("D5", 1), ("E5", 1), ("D5", 2), ("C5", 2),
        ("A4", 1), ("G4", 1), ("E4", 2), ("G4", 4),
        ("A4", 1), ("G4", 1), ("E4", 1), ("D4", 1), ("C4", 2), ("D4", 2),
        ("E4", 1), ("G4", 1), ("D4", 2), ("C4", 4),
    ], ["A3", "A3", "C4", "G3", "A3", "A3", "C4", "C4", "C4"]),
}


def frequency(note):
    return 440.0 * 2 ** (NOTES[note] / 12)


def add_tone(samples, start, length, freq, volume, release):
    """Adds a plucked tone: quick attack, exponential decay, a fade over `release` samples."""
    step = 2 * math.pi * freq / RATE
    attack = int(RATE * 0.01)
    for i in range(min(length + release, len(samples) - start)):
        envelope = min(1.0, i / attack) * math.exp(-3.0 * i / (length + release))
        if i > length:
            envelope *= 1 - (i - length) / release
        phase = step * i
        samples[start + i] += volume * envelope * (
            math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase))


def render(bpm, melody, bass):
    beat = int(RATE * 60 / bpm)
    total = sum(beats for _, beats in melody) * beat + RATE
    samples = [0.0] * total
    position = 0
    for note, beats in melody:
        add_tone(samples, position, beats * beat, frequency(note), 0.35, beat // 2)
        position += beats * beat
    for bar, note in enumerate(bass):
        add_tone(samples, bar * 4 * beat, 4 * beat, frequency(note) / 2, 0.25, beat)
    peak = max(1e-9, max(abs(s) for s in samples))
    return array.array("h", (int(28000 * s / peak) for s in samples))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (bpm, melody, bass) in TUNES.items():
        data = render(bpm, melody, bass)
        if sys.byteorder == "big":
            data.byteswap()
        with wave.open(os.path.join(folder, name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(data.tobytes())


if __name__ == "__main__":
    main()
