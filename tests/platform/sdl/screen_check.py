#!/usr/bin/env python3
"""Checks a screenshot (binary PPM, as ImageMagick's import writes it) for the display tests.

  screen_check.py FILE letterbox LEFT TOP RIGHT BOTTOM
      the picture fills exactly that rectangle: everything outside is black, the inside is
      not black, and the picture's light frame lies on its first and last columns and rows
  screen_check.py FILE picture LEFT TOP RIGHT BOTTOM
      the rectangle shows the test picture: hardly any of its pixels is black or white
Exit status 0 when the check holds, 1 (with the reason on standard output) when not.
"""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] not in (b'\n', b''):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b'P6' or int(fields[3]) != 255:
        raise SystemExit('not an 8-bit binary PPM')
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def main():
    path, kind = sys.argv[1], sys.argv[2]
    left, top, right, bottom = (int(v) for v in sys.argv[3:7])
    width, height, pixels = read_ppm(path)

    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    def black(p):
        return max(p) < 16

    def light(p):
        return min(p) > 195

    if kind == 'letterbox':
        for y in range(0, height, 5):
            for x in range(0, width, 5):
                inside = left <= x < right and top <= y < bottom
                if not inside and not black(at(x, y)):
                    print(f'outside the picture at {x},{y}: {at(x, y)} is not black')
                    return 1
                if inside and black(at(x, y)):
                    print(f'inside the picture at {x},{y}: black')
                    return 1
        middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
        for x, y in ((left, middle_y), (right - 1, middle_y), (middle_x, top),
                     (middle_x, bottom - 1)):
            if not light(at(x, y)):
                print(f'the picture frame is not at {x},{y}: {at(x, y)}')
                return 1
        return 0
    if kind == 'picture':
        # The scene's sea, with a few small light marks of the breakers on it.
        seen = bad = 0
        first_bad = None
        for y in range(top, bottom, 3):
            for x in range(left, right, 3):
                p = at(x, y)
                seen += 1
                if black(p) or light(p):
                    bad += 1
                    first_bad = first_bad or (x, y, p)
        if bad * 20 > seen:
            print(f'{bad} of {seen} pixels are black or white, the first at {first_bad}')
            return 1
        return 0
    print('unknown check', kind)
    return 2


sys.exit(main())
