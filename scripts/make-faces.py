#!/usr/bin/env python3
"""Writes the emoticons in data/images/face/: 01.Gif to 120.Gif and the picker page Face.html.

Each emoticon is a 24x24 GIF drawn here: one of four face colours, five kinds of eyes and six
mouths, so all 120 differ. The names are those the message markups [face:01.gif] to
[face:120.gif] expand to (".Gif", as the installation names them). Run it again after changing
a drawing; the outputs are committed.
"""
import math
import os
import sys

FACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "images", "face")
SIZE = 24
COUNT = 120
COLUMNS = 15

TRANSPARENT, OUTLINE, SKIN, EYE, MOUTH, WHITE, BLUSH, ACCENT = range(8)
SKINS = [(255, 214, 64), (255, 170, 70), (250, 190, 200), (170, 220, 120)]


def palette(skin):
    return [(255, 255, 255), (90, 60, 20), skin, (30, 30, 30), (200, 40, 50), (255, 255, 255),
            (255, 140, 150), (70, 140, 230)]


def lzw_literal(pixels):
    """GIF image data with 3-bit minimum code size, every pixel a literal code.

    A clear code every few pixels keeps the code width at 4 bits, so no table is needed.
    """
    clear, end = 8, 9
    codes = []
    for i, p in enumerate(pixels):
        if i % 5 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 4
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255])
                      for i in range(0, len(out), 255))
    return b"\x03" + blocks + b"\x00"


def gif(path, colours, pixels):
    header = b"GIF89a" + bytes([SIZE, 0, SIZE, 0, 0xF2, 0, 0])  # global table of 8 colours
    table = b"".join(bytes(c) for c in colours)
    transparency = b"\x21\xf9\x04\x01\x00\x00" + bytes([TRANSPARENT]) + b"\x00"
    image = b"\x2c" + bytes([0, 0, 0, 0, SIZE, 0, SIZE, 0, 0])
    with open(path, "wb") as f:
        f.write(header + table + transparency + image + lzw_literal(pixels) + b"\x3b")


def draw(number):
    i = number - 1
    mouth, eyes, skin = i % 6, (i // 6) % 5, i // 30
    grid = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def put(x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            grid[y][x] = c

    cx = cy = 11.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= 10.0:
                put(x, y, SKIN)
            elif d <= 11.2:
                put(x, y, OUTLINE)
    for x, y in ((5, 14), (6, 14), (17, 14), (18, 14)):
        put(x, y, BLUSH)

    def eye(x, kind, left):
        if kind == 0:  # dots
            for dx in (0, 1):
                for dy in (0, 1):
                    put(x + dx, 8 + dy, EYE)
        elif kind == 1:  # wide open
            for dx in range(-1, 3):
                for dy in range(-1, 3):
                    put(x + dx, 8 + dy, WHITE)
            put(x + 1, 9, EYE)
            put(x, 9, EYE)
        elif kind == 2:  # smiling arcs
            put(x - 1, 9, EYE)
            put(x, 8, EYE)
            put(x + 1, 8, EYE)
            put(x + 2, 9, EYE)
        elif kind == 3:  # wink
            if left:
                for dx in range(-1, 3):
                    put(x + dx, 9, EYE)
            else:
                eye(x, 0, left)
        else:  # crying
            eye(x, 0, left)
            put(x, 11, ACCENT)
            put(x, 12, ACCENT)
            put(x + 1, 12, ACCENT)

    eye(7, eyes, True)
    eye(15, eyes, False)

    if mouth == 0:  # smile
        for x in range(8, 16):
            put(x, 15 + (1 if 9 <= x <= 14 else 0), MOUTH)
    elif mouth == 1:  # laugh
        for y in range(14, 19):
            for x in range(7, 17):
                if math.hypot(x - 11.5, (y - 14) * 1.6) <= 5:
                    put(x, y, MOUTH)
        for x in range(8, 16):
            put(x, 14, WHITE)
    elif mouth == 2:  # straight
        for x in range(9, 15):
            put(x, 16, MOUTH)
    elif mouth == 3:  # frown
        for x in range(8, 16):
            put(x, 17 - (1 if 9 <= x <= 14 else 0), MOUTH)
    elif mouth == 4:  # surprised
        for y in range(14, 19):
            for x in range(9, 15):
                d = math.hypot(x - 11.5, y - 16)
                if 1.2 <= d <= 2.6:
                    put(x, y, MOUTH)
    else:  # tongue
        for x in range(8, 16):
            put(x, 15, MOUTH)
        for x in range(11, 14):
            put(x, 16, BLUSH)
            put(x, 17, BLUSH)
    return palette(SKINS[skin]), [c for row in grid for c in row]


def name(number):
    return "%02d.Gif" % number


def page():
    rows = []
    for start in range(1, COUNT + 1, COLUMNS):
        cells = "".join('<td><a href="%s"><img src="%s" width="24" height="24"></a></td>'
                        % (name(n), name(n)) for n in range(start, min(start + COLUMNS, COUNT + 1)))
        rows.append("<tr>%s</tr>" % cells)
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>表情</title><style>"
            "body{margin:0;background:#fff}table{border-collapse:collapse}"
            "td{width:30px;height:30px;padding:0;text-align:center;border:1px solid #e8e8e8}"
            "td:hover{background:#dbeaff}img{border:0;vertical-align:middle}"
            "</style></head><body><table>\n%s\n</table></body></html>\n" % "\n".join(rows))


def main():
    os.makedirs(FACE, exist_ok=True)
    for n in range(1, COUNT + 1):
        colours, pixels = draw(n)
        gif(os.path.join(FACE, name(n)), colours, pixels)
    with open(os.path.join(FACE, "Face.html"), "w", encoding="utf-8") as f:
        f.write(page())


if __name__ == "__main__":
    sys.exit(main())
