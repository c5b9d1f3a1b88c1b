#!/usr/bin/env python3
"""Writes widgetkit/PYX_RasterLab_glyphs.cpp, the raster label's built-in
7 x 12 dot font for the codes 32..255.

The shapes come from the platform's built-in screen font (vcl/FontsFixed.cpp:
capitals 7 rows high on a 14-row cell, accents composed from a base letter
and a mark). The dot font is taller: capitals, digits and ascenders stand on
rows 1..9, the x-height is rows 4..9 and descenders reach rows 10..11. A
shape is stretched by doubling its second and its sixth row (the verticals
of most letters, never a cross bar). Accented capitals keep the base letter
at its screen height (rows 3..9) so that the mark fits above it on rows 0..1.
Glyphs of five columns or fewer are moved one column right so that they sit
in the middle of the seven-column cell. A few glyphs are drawn here directly.

Run from the repository root: python3 tests/widgetkit/rasterlab_glyphs.py
"""
import re
import sys

SRC = "vcl/FontsFixed.cpp"
OUT = "widgetkit/PYX_RasterLab_glyphs.cpp"

# Rows of the 14-row screen cell -> rows of the 12-row dot cell.
ROW_MAP = {4: [1], 5: [2, 3], 6: [4], 7: [5], 8: [6], 9: [7, 8], 10: [9], 11: [10], 12: [11]}

# Drawn here: (first column, last column or None for "from the dots", rows
# as art, top row first, '#' = dot, column 0 at the left).
def art(*rows):
    assert len(rows) == 12 and all(len(r) == 7 for r in rows), rows
    return [sum(1 << j for j, ch in enumerate(r) if ch == '#') for r in rows]

def hexrows(s):
    return [int(x, 16) for x in s.split()]

FIXED = {
    33: (3, 3, hexrows("00 08 08 08 08 08 08 08 00 08 00 00")),
    48: (1, 5, hexrows("00 1C 22 22 22 22 22 22 22 1C 00 00")),
    65: (0, 6, hexrows("00 08 08 14 14 22 3E 22 22 77 00 00")),
    103: (0, 6, hexrows("00 00 00 00 7E 21 21 21 3E 20 20 1E")),
    127: (0, 6, [0] * 12),
    128: (0, 5, hexrows("00 1C 22 02 1F 02 1F 02 22 1C 00 00")),
    32: (0, 6, [0] * 12),
    160: (0, 6, [0] * 12),  # no-break space: as wide as the blank
}
# The stretched '@', per-mille and trade mark signs lose their shape, and the
# stretched capital O would be the digit zero; drawn here.
DRAWN = {
    0x4F: art(".......", "..###..", ".#...#.", "#.....#", "#.....#", "#.....#", "#.....#",
              "#.....#", ".#...#.", "..###..", ".......", "......."),
    0x40: art(".......", "..###..", ".#...#.", "#..##.#", "#.#.#.#", "#.#.#.#", "#.#.#.#",
              "#..###.", ".#.....", "..####.", ".......", "......."),
    0x89: art(".......", "##.....", "##...#.", "....#..", "...#...", "..#....", ".#.....",
              "#......", "..#.#.#", "..#.#.#", ".......", "......."),
    0x99: art(".......", "###.#.#", ".#.####", ".#.#.#.", ".#.#.#.", ".......", ".......",
              ".......", ".......", ".......", ".......", "......."),
}
# Codes without a character in the code page show nothing (as 127).
UNDEFINED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def parse(text):
    shapes = {}
    for m in re.finditer(r"\{\s*(0x[0-9A-F]+|'(?:\\.|[^'])')\s*,\s*(\d+)\s*,\s*\"([.#|]+)\"\s*\}", text):
        code = m.group(1)
        if code.startswith("0x"):
            c = int(code, 16)
        else:
            ch = code[1:-1]
            c = ord(ch[-1]) if ch.startswith("\\") else ord(ch)
        shapes[c] = (int(m.group(2)), m.group(3).split("|"))
    composed = {}
    for m in re.finditer(r"\{(0x[0-9A-F]+), '(.)', ac(\w+)\}", text):
        composed[int(m.group(1), 16)] = (m.group(2), m.group(3))
    marks = re.search(r"kAccentRows\[\] = \{(.*?)\};", text, re.S).group(1)
    marks = re.findall(r"\"([.#|]+)\"", marks)
    names = re.search(r"enum Accent : uint8_t \{(.*?)\}", text).group(1)
    names = [n.strip()[2:] for n in names.split(",")]
    return shapes, composed, dict(zip(names, [m.split("|") for m in marks]))


def bits(row):
    return sum(1 << j for j, ch in enumerate(row) if ch == "#")


def stretch(top, rows):
    out = [0] * 12
    for i, r in enumerate(rows):
        for t in ROW_MAP.get(top + i, []):
            out[t] |= bits(r)
    return out


def at(top, rows):
    out = [0] * 12
    for i, r in enumerate(rows):
        if 0 <= top + i < 12:
            out[top + i] |= bits(r)
    return out


def centre(rows):
    used = 0
    for r in rows:
        used |= r
    if used and used < (1 << 5):
        rows = [r << 1 for r in rows]
    return rows


def columns(rows):
    used = 0
    for r in rows:
        used |= r
    cols = [j for j in range(7) if used >> j & 1]
    return (cols[0], cols[-1]) if cols else (0, 6)


def main():
    text = open(SRC, encoding="utf-8").read()
    shapes, composed, marks = parse(text)
    table = {}
    for code in range(32, 256):
        if code in FIXED:
            table[code] = FIXED[code]
            continue
        if code in UNDEFINED:
            table[code] = (0, 6, [0] * 12)
            continue
        if code in DRAWN:
            rows = DRAWN[code]
        elif code in composed:
            base, mark = composed[code]
            btop, brows = shapes[ord(base)]
            upper = base.isupper()
            if upper and mark != "Cedilla":
                # The screen-height capital with the mark on rows 0..1 (the
                # ring on rows 0..2).
                mrows = ["..#..", ".#.#.", "..#.."] if mark == "Ring" else marks[mark]
                rows = [a | b for a, b in zip(at(3, brows), at(0, mrows))]
            else:
                rows = stretch(btop, brows)
                if mark == "Cedilla":
                    rows = [a | b for a, b in zip(rows, at(10, marks[mark]))]
                else:
                    rows[0] = rows[1] = rows[2] = rows[3] = 0  # a dotless i under the mark
                    if mark == "Ring":
                        rows = [a | b for a, b in zip(rows, at(1, ["..#..", ".#.#.", "..#.."]))]
                    else:
                        rows = [a | b for a, b in zip(rows, at(2, marks[mark]))]
        elif code in shapes:
            top, srows = shapes[code]
            rows = stretch(top, srows)
        else:
            sys.exit(f"no shape for code {code}")
        rows = centre(rows)
        first, last = columns(rows)
        table[code] = (first, last, rows)

    for code in range(33, 256):
        if code in UNDEFINED or code in (127, 160, 0xAD):
            continue
        if not any(table[code][2]):
            sys.exit(f"empty glyph for printable code {code}")

    with open(OUT, "w", encoding="utf-8") as f:
        f.write("// The raster label's built-in 7 x 12 dot font for the codes 32..255\n")
        f.write("// (Windows-1252). Generated by tests/widgetkit/rasterlab_glyphs.py; do not\n")
        f.write("// edit by hand. Per code: first column, last column, then 12 rows from the\n")
        f.write("// top, bit j of a row (least significant = column 0) being column j.\n")
        f.write("#include \"widgetkit/PYX_RasterLab.h\"\n\n")
        f.write("namespace PYX_RasterLab {\n\n")
        f.write("// clang-format off\n")
        f.write("const uint8_t kBuiltinGlyphs[224][14] = {\n")
        for code in range(32, 256):
            first, last, rows = table[code]
            body = ", ".join(f"0x{b:02X}" for b in [first, last] + rows)
            f.write(f"    {{{body}}}, // {code}\n")
        f.write("};\n// clang-format on\n\n} // namespace PYX_RasterLab\n")


if __name__ == "__main__":
    main()
