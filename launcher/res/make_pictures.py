#!/usr/bin/env python3
"""Draws the launcher's pictures and writes them beside this script:

- logo.bmp: the 57 x 57 logo of the settings form, a lark gliding over an island at sunrise;
- tidelark.ico: the 32 x 32 program icon, the lark over a wave.

Run it from this folder; the pictures are kept in the repository so the build needs no Python.
"""
import math
import struct


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


SKY_TOP = (255, 190, 110)
SKY_LOW = (255, 236, 180)
SUN = (255, 120, 40)
SEA = (30, 110, 190)
SEA_DEEP = (16, 64, 140)
FOAM = (255, 255, 255)
SAND = (236, 204, 120)
PALM = (40, 140, 60)
TRUNK = (120, 72, 32)
BIRD = (40, 32, 48)


def bird(x, y, cx, cy, span):
    """A gliding bird: two arcs meeting at the body."""
    dx = (x - cx) / span
    if abs(dx) > 1.0:
        return False
    wing = cy - span * 0.45 * (1.0 - (abs(dx) - 0.5) ** 2 * 4) * (1 if abs(dx) < 1 else 0)
    wing = cy + span * 0.5 * (abs(dx) - 0.5) ** 2 * 2 - span * 0.25
    return abs(y - wing) < 0.9 + 0.4 * (1 - abs(dx))


def logo(x, y):
    horizon = 36
    if bird(x, y, 30, 13, 11):
        return BIRD
    if y < horizon:
        if math.hypot(x - 16, y - horizon) < 10:
            return SUN
        return mix(SKY_TOP, SKY_LOW, y / horizon)
    # Island with a palm on the right.
    d = ((x - 38) / 13.0) ** 2 + ((y - 42) / 4.0) ** 2
    if d < 1.0:
        return SAND
    if d < 1.4 and y >= 40:
        return FOAM
    t = (y - horizon) / (57 - horizon)
    sea = mix(SEA, SEA_DEEP, t)
    if (x + 3 * y) % 11 == 0 and y % 3 == 0:
        return mix(sea, FOAM, 0.6)
    return sea


def logo_with_palm():
    rows = [[logo(x, y) for x in range(57)] for y in range(57)]
    # The palm: a bent trunk and four leaves.
    for y in range(24, 41):
        tx = 40 + (40 - y) * 0.3
        for x in range(57):
            if abs(x - tx) < 1.1:
                rows[y][x] = TRUNK
    for dx, dy in ((-8, 3), (8, 3), (-5, -2), (6, -2)):
        for s in range(0, 21):
            t = s / 20.0
            px = 45 + dx * t
            py = 24 + dy * t + t * t * 3
            for y in range(57):
                for x in range(57):
                    if abs(x - px) < 1.3 and abs(y - py) < 1.0:
                        rows[y][x] = PALM
    # A thin dark frame.
    for i in range(57):
        for (x, y) in ((i, 0), (i, 56), (0, i), (56, i)):
            rows[y][x] = (60, 60, 80)
    return rows


def write_bmp(path, rows):
    h = len(rows)
    w = len(rows[0])
    stride = (w * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in row)
        pixels += line.ljust(stride, b"\0")
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


ICON_PALETTE = [
    (0, 0, 0),        # 0 outline
    (20, 70, 150),    # 1 deep sea
    (60, 130, 210),   # 2 wave
    (255, 255, 255),  # 3 foam
    (255, 214, 120),  # 4 sky
    (255, 130, 40),   # 5 sun
    (40, 32, 48),     # 6 bird
] + [(0, 0, 0)] * 9


def icon_pixel(x, y):
    if bird(x, y, 17, 9, 9):
        return 6
    crest = 20 + 3 * math.sin((x + 4) / 5.0)
    if y > crest + 1:
        return 1 if y > 26 else 2
    if y > crest - 0.5:
        return 3
    if math.hypot(x - 7, y - 20) < 6:
        return 5
    return 4


def write_icon(path):
    size = 32
    rows = [[icon_pixel(x, y) for x in range(size)] for y in range(size)]
    stride = ((size * 4 + 31) // 32) * 4
    colour = b""
    for row in reversed(rows):
        b = bytearray()
        for x in range(0, size, 2):
            b.append((row[x] << 4) | row[x + 1])
        colour += bytes(b).ljust(stride, b"\0")
    mask = bytes(((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colour) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in ICON_PALETTE)
    image = header + palette + colour + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16))
        f.write(image)


write_bmp("logo.bmp", logo_with_palm())
write_icon("tidelark.ico")
