#!/usr/bin/env python3
"""Writes the install content that ships in data/: alert sounds and the interface images.

Run it again after changing a colour or a tone; the outputs are committed.
"""
import math
import os
import struct
import sys
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def tone(path, notes, rate=22050):
    """A short sequence of sine tones (frequency Hz, length s) with soft edges."""
    frames = bytearray()
    for freq, length in notes:
        count = int(rate * length)
        for i in range(count):
            edge = min(1.0, i / 200.0, (count - i) / 200.0)
            frames += struct.pack("<h", int(9000 * edge * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def png(path, size, pixel):
    """An RGBA PNG whose pixel colour comes from pixel(x, y)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def head(colour):
    """A round head over shoulders, in `colour`, on a transparent ground."""
    def pixel(x, y):
        inside = (x - 16) ** 2 + (y - 11) ** 2 <= 49 or ((x - 16) ** 2 + (y - 32) ** 2 <= 160 and y >= 21)
        return (*colour, 255) if inside else (0, 0, 0, 0)
    return pixel


def bmp(path, glyph):
    """A 16x16 24-bit BMP: a boxed plus (expand) or minus (collapse) sign."""
    size = 16
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            border = x in (2, 13) and 2 <= y <= 13 or y in (2, 13) and 2 <= x <= 13
            bar = y == 8 and 5 <= x <= 10 or glyph == "+" and x == 8 and 5 <= y <= 10
            row += b"\x40\x40\x40" if border or bar else b"\xff\xff\xff"
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def gif(path):
    """A 16x16 grey placeholder square (GIF87a, two colours)."""
    size = 16
    # LZW with a 2-bit minimum code size: a clear code, then literal codes, restarted
    # often enough that the code width stays at 3 bits.
    codes, bits = [], []
    pixels = [1 if 3 <= x <= 12 and 3 <= y <= 12 else 0 for y in range(size) for x in range(size)]
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(4)
        codes.append(p)
    codes.append(5)
    for c in codes:
        bits.extend((c >> b) & 1 for b in range(3))
    data = bytearray()
    for i in range(0, len(bits), 8):
        data.append(sum(bit << j for j, bit in enumerate(bits[i:i + 8])))
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    with open(path, "wb") as f:
        f.write(b"GIF87a" + struct.pack("<HHBBB", size, size, 0x80, 0, 0))
        f.write(b"\xff\xff\xff\xa0\xa0\xa0")
        f.write(b"," + struct.pack("<HHHHB", 0, 0, size, size, 0) + b"\x02" + blocks + b"\x00;")


def main():
    images = os.path.join(ROOT, "images")
    sound = os.path.join(ROOT, "Sound")
    os.makedirs(images, exist_ok=True)
    os.makedirs(sound, exist_ok=True)
    tone(os.path.join(sound, "IMMes.wav"), [(880, 0.08), (1320, 0.12)])
    tone(os.path.join(sound, "RoomMes.wav"), [(660, 0.1)])
    tone(os.path.join(sound, "PubMes.wav"), [(990, 0.08)])
    tone(os.path.join(sound, "CmdMes.wav"), [(523, 0.1), (659, 0.1), (784, 0.15)])
    tone(os.path.join(sound, "Notice.wav"), [(740, 0.15), (740, 0.15)])
    png(os.path.join(images, "Man.Png"), 32, head((40, 110, 200)))
    png(os.path.join(images, "Man_.Png"), 32, head((150, 150, 150)))
    png(os.path.join(images, "WoMan.Png"), 32, head((210, 70, 120)))
    png(os.path.join(images, "WoMan_.Png"), 32, head((150, 150, 150)))
    bmp(os.path.join(images, "Expand.bmp"), "+")
    bmp(os.path.join(images, "Collapse.bmp"), "-")
    gif(os.path.join(images, "WaitImg.gif"))


if __name__ == "__main__":
    sys.exit(main())
