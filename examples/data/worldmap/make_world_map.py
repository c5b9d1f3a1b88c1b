#!/usr/bin/env python3
"""Draws the sample world map examples/data/world.bmp and its calibration world.xml.

The picture is drawn from the coastline cell map of the World Vector Shoreline
as Debian's xtide-coastline package ships it (/usr/share/xtide-wvs/wvs1.dat; a
work of the US government, public domain): the file begins with a bit map of
the one-degree cells that hold shoreline (bytes 6..8105, one bit per cell, rows
from 90 S northwards, 360 cells per row starting at 75 E). Cells with shoreline
are drawn as coast; the ocean is filled from the central Pacific through
cells without shoreline; what the ocean does not reach is land (inland seas
and lakes without a shoreline cell toward the ocean count as land).

Equirectangular, PX pixels per degree, the top-left corner at 90 N 180 W.

    apt-get download xtide-coastline && dpkg-deb -x xtide-coastline_*.deb wvs
    python3 make_world_map.py wvs/usr/share/xtide-wvs/wvs1.dat examples/data
"""
import collections
import struct
import sys

PX = 4
W, H = 360, 180
OCEAN, LAND, COAST = 0, 1, 2
# BMP palette entries (blue, green, red, 0).
PALETTE = [(0xE6, 0xC8, 0xAA, 0), (0xA0, 0xD2, 0xC8, 0), (0x46, 0x6E, 0x5A, 0)]


def cells(path):
    d = open(path, "rb").read()
    bits = d[6:6 + 8100]
    def coast(row, col):  # row 0: 90 N..89 N; col 0: 180 W..179 W
        r = 179 - row
        c = (col - 180 + 285) % 360
        i = r * 360 + c
        return (bits[i >> 3] >> (7 - (i & 7))) & 1
    grid = [[COAST if coast(y, x) else LAND for x in range(W)] for y in range(H)]
    q = collections.deque([(90, 30)])  # the equator at 150 W
    grid[90][30] = OCEAN
    while q:
        y, x = q.popleft()
        for dy, dx in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            ny, nx = y + dy, (x + dx) % W
            if 0 <= ny < H and grid[ny][nx] == LAND:
                grid[ny][nx] = OCEAN
                q.append((ny, nx))
    return grid


def rle8_row(row):
    out = bytearray()
    i = 0
    while i < len(row):
        n = 1
        while i + n < len(row) and n < 255 and row[i + n] == row[i]:
            n += 1
        out += bytes((n, row[i]))
        i += n
    return out + b"\x00\x00"


def write_bmp(path, grid):
    w, h = W * PX, H * PX
    data = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        src = grid[y // PX]
        data += rle8_row([src[x // PX] for x in range(w)])
    data[-2:] = b"\x00\x01"  # end of bitmap
    pal = b"".join(bytes(p) for p in PALETTE) + b"\x00" * 4 * (256 - len(PALETTE))
    off = 14 + 40 + len(pal)
    hdr = b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    open(path, "wb").write(hdr + info + pal + data)


def write_calibration(path):
    w, h = W * PX, H * PX
    pts = []
    for i in range(3):
        for j in range(3):
            x, y = j * w // 2, i * h // 2
            pts.append("[%.5f,%.5f,%d,%d] " % (90 - y / PX, -180 + x / PX, x, y))
    lines = [
        '<?xml version="1.0"?>', "", "<!-- TGeoMap Calibration Data / PYX Component Suite -->",
        '<geomap sig="ZERUZaraz" vers="1.0" id="PYX_geomap_caldata" model="BiquadraticPn" map="world.bmp"'
        ' caption="World, equirectangular, 4 pixels per degree">',
        "<corners>", "[90.00000,-180.00000] [-90.00000,-180.00000] [-90.00000,180.00000] [90.00000,180.00000] ",
        "</corners>", "<resolution>27829.275</resolution>",
        '<calquads npoints="9">', "".join(pts), "</calquads>", "</geomap>"]
    open(path, "w", newline="\r\n").write("\n".join(lines) + "\n")


def main():
    grid = cells(sys.argv[1])
    out = sys.argv[2]
    write_bmp(out + "/world.bmp", grid)
    write_calibration(out + "/world.xml")


main()
