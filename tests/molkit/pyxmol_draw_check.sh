#!/bin/sh
# pyxmol drawing records: --png writes one picture per listed record at the
# size asked for, --grid one picture of all of them (those a --sub query
# keeps), and refuses sizes and column counts it cannot use.
# Arguments: the pyxmol program, the examples/data folder.
set -eu
PYXMOL="$1"
SAMPLE="$2/sample.sdf"
QUERY="$2/benzene.mol"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "pyxmol draw check: $*" >&2; exit 1; }

# png_size FILE: "WIDTH HEIGHT" from the PNG header, or fails.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$1 is not a PNG file"
    set -- $(od -An -tu1 -j16 -N8 "$1")
    echo "$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 )) $(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))"
}

# One picture per record, 300 x 300 by default, named by record number.
"$PYXMOL" --png "$TMP/all" "$SAMPLE" >/dev/null 2>&1 || fail "--png failed"
[ "$(ls "$TMP/all" | wc -l)" -eq 29 ] || fail "--png: $(ls "$TMP/all" | wc -l) pictures, not 29"
[ "$(png_size "$TMP/all/0001.png")" = "300 300" ] || fail "--png: 0001.png is $(png_size "$TMP/all/0001.png")"
[ -f "$TMP/all/0029.png" ] || fail "--png: no 0029.png"

# A size of its own, and only the records the query keeps.
kept="$("$PYXMOL" --count --sub "$QUERY" "$SAMPLE" 2>/dev/null)"
[ "$kept" -gt 0 ] && [ "$kept" -lt 29 ] || fail "the benzene query keeps $kept records"
"$PYXMOL" --png "$TMP/sub" --size 200x120 --sub "$QUERY" "$SAMPLE" >/dev/null 2>&1 || fail "--png --sub failed"
[ "$(ls "$TMP/sub" | wc -l)" -eq "$kept" ] || fail "--png --sub: $(ls "$TMP/sub" | wc -l) pictures, not $kept"
for f in "$TMP"/sub/*.png; do
    [ "$(png_size "$f")" = "200 120" ] || fail "--size 200x120: $f is $(png_size "$f")"
done
[ ! -f "$TMP/sub/0001.png" ] || fail "--png --sub: water (record 1) drawn"

# The grid: columns of cells of the given size, rows as needed.
"$PYXMOL" --grid "$TMP/grid.png" --size 150 --cols 5 "$SAMPLE" >/dev/null 2>&1 || fail "--grid failed"
set -- $(png_size "$TMP/grid.png")
[ "$1" -eq 750 ] || fail "--grid: $1 pixels wide, not 5 x 150"
[ "$2" -gt 6 ] && [ $(( $2 % 6 )) -eq 0 ] || fail "--grid: $2 pixels high is not 6 rows"
"$PYXMOL" --grid "$TMP/sub.png" --size 150 --cols 100 --sub "$QUERY" "$SAMPLE" >/dev/null 2>&1 || fail "--grid --sub failed"
set -- $(png_size "$TMP/sub.png")
[ "$1" -eq $(( kept * 150 )) ] || fail "--grid --sub: $1 pixels wide, not $kept cells in one row"

# Nothing listed: no grid, and a reason.
printf 'benzene\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\nM  END\n$$$$\n' >"$TMP/water.sdf"
"$PYXMOL" --grid "$TMP/none.png" --sub "$QUERY" "$TMP/water.sdf" >/dev/null 2>"$TMP/err" || fail "--grid with nothing listed failed"
[ ! -e "$TMP/none.png" ] || fail "--grid with nothing listed wrote a picture"
grep -q "no record listed" "$TMP/err" || fail "--grid with nothing listed gives no reason"

# Sizes and columns it cannot use: status 2.
for args in "--size 10" "--size 300x0" "--size big" "--cols 0" "--mode fancy"; do
    set +e
    "$PYXMOL" --grid "$TMP/x.png" $args "$SAMPLE" >/dev/null 2>&1
    rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "$args: status $rc, not 2"
done
echo "pyxmol draw check: passed"
