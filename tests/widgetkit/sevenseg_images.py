#!/usr/bin/env python3
"""Writes the seven-segment display's segment images into widgetkit/resources.

Solid black shapes on white, sampled at pixel centres. The vertical,
horizontal and dot images are 1-bit BMPs, the plus, colon and degree images
24-bit, at the sizes the control composes them with."""
import math
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "widgetkit", "resources")


def inside_polygon(x, y, pts):
    c = False
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xi:
                c = not c
    return c


def bmp(path, w, h, black, bits):
    rows = []
    for y in range(h - 1, -1, -1):
        if bits == 1:
            row = bytearray((w + 7) // 8)
            for x in range(w):
                if not black(x + 0.5, y + 0.5):
                    row[x // 8] |= 0x80 >> (x % 8)
        else:
            row = bytearray()
            for x in range(w):
                v = 0 if black(x + 0.5, y + 0.5) else 255
                row += bytes((v, v, v))
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    data = b"".join(rows)
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00" if bits == 1 else b""
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, 2 if bits == 1 else 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


VERT = [(51, 3), (63, 18), (34, 171), (16, 186), (4, 171), (33, 18)]
HORZ = [(6, 19), (24, 4), (181, 4), (193, 19), (175, 34), (18, 34)]


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def main():
    os.makedirs(OUT, exist_ok=True)
    p = lambda n: os.path.join(OUT, "sevenseg_" + n + ".bmp")
    bmp(p("segvert"), 68, 190, lambda x, y: inside_polygon(x, y, VERT), 1)
    bmp(p("seghorz"), 200, 38, lambda x, y: inside_polygon(x, y, HORZ), 1)
    bmp(p("segdot"), 38, 38, disc(19, 19, 15), 1)
    bar = [(104, 20), (124, 20), (96, 170), (76, 170)]
    shifted = [(x, y + 77) for x, y in HORZ]
    bmp(p("segplus"), 200, 190, lambda x, y: inside_polygon(x, y, shifted) or inside_polygon(x, y, bar), 24)
    a, b = disc(20, 168, 14), disc(48, 22, 14)
    bmp(p("segcolon"), 68, 190, lambda x, y: a(x, y) or b(x, y), 24)
    bmp(p("segdeg"), 160, 138, lambda x, y: 35 * 35 <= (x - 80) ** 2 + (y - 69) ** 2 <= 60 * 60, 24)


if __name__ == "__main__":
    sys.exit(main())
