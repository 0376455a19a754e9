#!/usr/bin/env python3
"""Draws tideplay's icon, a small island with a palm in the sea, and writes tideplay.ico.

Run it from this folder; the icon is kept in the repository so the build needs no Python.
"""
import math
import struct

SIZE = 32
PALETTE = [
    (0, 0, 0),        # 0 outline
    (24, 72, 160),    # 1 deep sea
    (64, 128, 208),   # 2 shallow sea
    (232, 208, 128),  # 3 sand
    (40, 144, 48),    # 4 palm leaves
    (120, 72, 32),    # 5 trunk
    (250, 230, 90),   # 6 sun
    (255, 255, 255),  # 7 foam
] + [(0, 0, 0)] * 8


def pixel(x, y):
    # Sun in the top right corner.
    if math.hypot(x - 25, y - 6) < 4:
        return 6
    # Island: a flat ellipse near the bottom, with a ring of foam.
    d = ((x - 16) / 11.0) ** 2 + ((y - 24) / 4.5) ** 2
    if d < 1.0:
        return 3
    if d < 1.35 and y >= 21:
        return 7
    # Trunk: a slightly bent line from the island up to the crown.
    tx = 14 + (24 - y) * 0.25
    if 11 <= y <= 23 and abs(x - tx) < 1.0:
        return 5
    # Crown: four leaves around (17, 10).
    for dx, dy in ((-6, 2), (6, 2), (-4, -2), (4, -2)):
        for t in range(0, 11):
            px = 17 + dx * t / 10.0
            py = 10 + dy * t / 10.0 + (t / 10.0) ** 2 * 2
            if abs(x - px) < 1.2 and abs(y - py) < 0.9:
                return 4
    return 2 if y > 17 else 1


rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
stride = ((SIZE * 4 + 31) // 32) * 4
colour = b""
for row in reversed(rows):
    b = bytearray()
    for x in range(0, SIZE, 2):
        b.append((row[x] << 4) | row[x + 1])
    colour += bytes(b).ljust(stride, b"\0")
mask = bytes(((SIZE + 31) // 32) * 4 * SIZE)  # every pixel opaque
header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(colour) + len(mask),
                     0, 0, 16, 0)
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
image = header + palette + colour + mask
with open("tideplay.ico", "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, 1))
    f.write(struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22))
    f.write(image)
