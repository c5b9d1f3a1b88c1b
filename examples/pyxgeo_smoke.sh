#!/bin/sh
# Smoke test of pyxgeo on the shipped data: create, import, query, export;
# then round trips of every kind of item through CSV and GeoJSON, names that
# cannot be stored unchanged, malformed input, boxes across the 180th
# meridian and read commands while an import has the database open.
# Arguments: the pyxgeo program and the examples/data folder.
set -eu
PYXGEO="$1"
DATA="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
DB="$TMP/zones"
fail() { echo "pyxgeo smoke: $*" >&2; exit 1; }
# same FILE EXPECTED WHAT: the two files must be byte-identical.
same() { cmp -s "$1" "$2" || { diff "$2" "$1" >&2 || true; fail "$3"; }; }

"$PYXGEO" create "$DB" "Time zones" >/dev/null
"$PYXGEO" import "$DB" "$DATA/zones.csv" | grep -q "imported 312 items" || fail "CSV import"
"$PYXGEO" import "$DB" "$DATA/regions.geojson" | grep -q "imported 3 items" || fail "GeoJSON import"
"$PYXGEO" find "$DB" Europe/Vienna | grep -q "^[0-9]*,Town,Europe/Vienna,48.2" || fail "find by name"
"$PYXGEO" find "$DB" "Zürich" | grep -q ",Town,Zürich," || fail "find UTF-8 name"
[ "$("$PYXGEO" find "$DB" europe/ prefix | wc -l)" -gt 30 ] || fail "find by prefix"
"$PYXGEO" area "$DB" 47 49 15 18 | grep -q "Europe/Vienna" || fail "area"
"$PYXGEO" area "$DB" 47 49 15 18 River | grep -q "^[0-9]*,River,Danube" || fail "area by kind"
ID="$("$PYXGEO" find "$DB" "Lake Constance" | cut -d, -f1)"
[ "$("$PYXGEO" get "$DB" "$ID" | wc -l)" -eq 5 ] || fail "get with points"
! "$PYXGEO" get "$DB" 99999 2>/dev/null || fail "missing item found"
"$PYXGEO" export "$DB" "$TMP/out.geojson"
"$PYXGEO" export "$DB" "$TMP/out.csv"
"$PYXGEO" create "$TMP/again" >/dev/null
"$PYXGEO" import "$TMP/again" "$TMP/out.geojson" | grep -q "imported 315 items" || fail "GeoJSON round trip"
"$PYXGEO" import "$TMP/again" "$TMP/out.csv" | grep -q "imported 315 items" || fail "CSV round trip"
"$PYXGEO" info "$TMP/again" | grep -q "entries: 630" || fail "info"
! "$PYXGEO" import "$DB" "$TMP/missing.csv" 2>/dev/null || fail "missing file accepted"

# ---- Round trips ------------------------------------------------------------
# exact.csv is written as the export writes it: every kind, closed and open,
# with and without points; names with commas, quotes, line breaks (LF, CRLF,
# a lone CR), spaces around them, Windows-1252 letters, and 59 bytes in the
# database but 61 in UTF-8; coordinates at the ends of the single range and
# negative zero. Import and export must give it back byte for byte, directly
# and through GeoJSON.
N59="$(printf '%057d' 0 | tr 0 n)"
printf 'name,kind,lat,lon,points,closed
Vienna,Town,48.2,16.37,,0
"Comma, town",Town,-0,-180,,0
"Say ""hi""",Border,,,1 2;3 4;5 6,1
"Two
lines",City,,,0.1 0.2,0
 padded ,Lake,,,,1
Caf\303\251 \342\202\254 \303\237,Lake,,,10 20;11 21;12 20,0
"CR\r\nLF",River,,,,0
"Lone\rCR",Town,1,1,,0
Tiny,Road,,,1e-45 -1e-45;3.4028235e+38 -3.4028235e+38;89.99999 179.99998,0
,Route,,,,1
Loop,Route,,,1.5 2.5;1.5 2.5,1
Open border,Border,,,,0
Closed road,Road,,,-33.5 151.25,1
Empty city,City,,,,0
%s\303\251\303\237,Town,-90,180,,0
' "$N59" >"$TMP/exact.csv"
R="$TMP/rt"
"$PYXGEO" create "$R" >/dev/null
"$PYXGEO" import "$R" "$TMP/exact.csv" >"$TMP/log" 2>"$TMP/err" || fail "import of exact.csv"
grep -qx "imported 15 items" "$TMP/log" || fail "exact.csv: item count"
[ ! -s "$TMP/err" ] || { cat "$TMP/err" >&2; fail "exact.csv: unexpected warnings"; }
"$PYXGEO" export "$R" "$TMP/rt.csv"
same "$TMP/rt.csv" "$TMP/exact.csv" "CSV export differs from the CSV imported"
"$PYXGEO" create "$R-2" >/dev/null
"$PYXGEO" import "$R-2" "$TMP/rt.csv" >/dev/null
"$PYXGEO" export "$R-2" "$TMP/rt2.csv"
same "$TMP/rt2.csv" "$TMP/rt.csv" "second CSV export differs from the first"
"$PYXGEO" export "$R" "$TMP/rt.geojson"
"$PYXGEO" create "$R-3" >/dev/null
"$PYXGEO" import "$R-3" "$TMP/rt.geojson" >/dev/null 2>"$TMP/err" || fail "import of the GeoJSON export"
[ ! -s "$TMP/err" ] || { cat "$TMP/err" >&2; fail "GeoJSON export: unexpected warnings"; }
"$PYXGEO" export "$R-3" "$TMP/rt3.geojson"
same "$TMP/rt3.geojson" "$TMP/rt.geojson" "second GeoJSON export differs from the first"
"$PYXGEO" export "$R-3" "$TMP/rt3.csv"
same "$TMP/rt3.csv" "$TMP/exact.csv" "items changed on the way through GeoJSON"

# Query lines quote names as CSV does.
"$PYXGEO" find "$R" "Comma, town" | grep -qx '2,Town,"Comma, town",-0,-0,-180,-180' || fail "find: quoted name"
"$PYXGEO" get "$R" 3 | head -n 1 | grep -qx '3,Border,"Say ""hi""",1,5,2,6' || fail "get: quoted name"

# The read commands leave the files untouched.
cksum "$R".* >"$TMP/before"
"$PYXGEO" info "$R" >/dev/null
"$PYXGEO" get "$R" 1 >/dev/null
"$PYXGEO" find "$R" Vienna >/dev/null
"$PYXGEO" area "$R" -90 90 -180 180 >/dev/null
"$PYXGEO" export "$R" "$TMP/ro.csv"
cksum "$R".* >"$TMP/after"
same "$TMP/after" "$TMP/before" "a read command changed the database"

# ---- Input in other forms -----------------------------------------------------
# A byte order mark, CRLF, columns in another order plus one to ignore, blank
# lines, quotes where none are needed, a line break inside a quoted field of
# an ignored column, a default kind and closed flag, no line end at the end;
# names that cannot be stored as they are, each reported with the line where
# its record starts.
X70="$(printf '%070d' 0 | tr 0 x)"
X59="$(printf '%059d' 0 | tr 0 x)"
printf '\357\273\277kind,extra,name,lat,lon,points,closed\r
Town,x,"Plain",1,2,,\r
\r
City,"multi\r
line extra",\305\201\303\263d\305\272,3,4\r
Lake,,"Lake ""Q""",,,5 6;7 8\r
River,,\346\227\245\346\234\254,,,,0\r
Road,,%s,,,9 10,1\r
Route,,"bad \377 byte",,,11 12\r
Border,,"\342\202\254uro
two",,,,1\r
town,,"  lower kind  ",+5,-6\r
,,no kind,,,1 1' "$X70" >"$TMP/messy.csv"
printf 'name,kind,lat,lon,points,closed
Plain,Town,1,2,,0
?\303\263d?,City,,,3 4,0
"Lake ""Q""",Lake,,,5 6;7 8,1
??,River,,,,0
%s,Road,,,9 10,1
bad ? byte,Route,,,11 12,0
"\342\202\254uro
two",Border,,,,1
  lower kind  ,Town,5,-6,,0
no kind,Route,,,1 1,0
' "$X59" >"$TMP/messy.expected"
M="$TMP/messy.csv"
printf 'pyxgeo: %s:4: name "\305\201\303\263d\305\272" stored as "?\303\263d?" (not in Windows-1252)
pyxgeo: %s:7: name "\346\227\245\346\234\254" stored as "??" (not in Windows-1252)
pyxgeo: %s:8: name "%s" stored as "%s" (longer than 59 bytes)
pyxgeo: %s:9: name "bad \\xFF byte" stored as "bad ? byte" (invalid UTF-8)
pyxgeo: %s: 4 names could not be stored unchanged
' "$M" "$M" "$M" "$X70" "$X59" "$M" "$M" >"$TMP/messy.warnings"
"$PYXGEO" create "$TMP/m" >/dev/null
"$PYXGEO" import "$TMP/m" "$M" >"$TMP/log" 2>"$TMP/err" || fail "import of messy.csv"
grep -qx "imported 9 items" "$TMP/log" || fail "messy.csv: item count"
same "$TMP/err" "$TMP/messy.warnings" "messy.csv: warnings"
"$PYXGEO" export "$TMP/m" "$TMP/m.csv"
same "$TMP/m.csv" "$TMP/messy.expected" "messy.csv: items"

# GeoJSON from elsewhere: empty polygons in each form, a feature without
# geometry, a hole, several polygons in one feature, integer coordinates.
G="$TMP/other.geojson"
printf '{"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"name": "Empty lake", "kind": "Lake"},
 "geometry": {"type": "Polygon", "coordinates": []}},
{"type": "Feature", "properties": {"name": "Empty ring"}, "geometry": {"type": "Polygon", "coordinates": [[]]}},
{"type": "Feature", "properties": {"name": "No geometry"}, "geometry": null},
{"type": "Feature", "properties": {"name": "\316\243 islands", "kind": "City"}, "geometry": {"type": "MultiPolygon",
 "coordinates": [[[[0, 0], [1, 0], [1, 1], [0, 0]], [[0.2, 0.2], [0.3, 0.2], [0.2, 0.3], [0.2, 0.2]]],
                 [[[5, 5], [6, 5], [5, 5]]]]}},
{"type": "Feature", "properties": {"name": "Empty multi", "kind": "Road"},
 "geometry": {"type": "MultiPolygon", "coordinates": []}},
{"type": "Feature", "properties": {"name": "Line"},
 "geometry": {"type": "LineString", "coordinates": [[16, 48], [16.5, 48.25]]}}
]}
' >"$G"
printf 'name,kind,lat,lon,points,closed
Empty lake,Lake,,,,1
Empty ring,Border,,,,1
? islands,City,,,0 0;0 1;1 1,1
? islands,City,,,5 5;5 6,1
Empty multi,Road,,,,1
Line,Route,,,48 16;48.25 16.5,0
' >"$TMP/other.expected"
printf 'pyxgeo: %s: feature 3: no geometry, skipped
pyxgeo: %s: feature 4: name "\316\243 islands" stored as "? islands" (not in Windows-1252)
pyxgeo: %s: feature 4: 1 inner ring(s) skipped
pyxgeo: %s: 1 name could not be stored unchanged
' "$G" "$G" "$G" "$G" >"$TMP/other.warnings"
"$PYXGEO" create "$TMP/g" >/dev/null
"$PYXGEO" import "$TMP/g" "$G" >"$TMP/log" 2>"$TMP/err" || fail "import of other.geojson"
grep -qx "imported 6 items" "$TMP/log" || fail "other.geojson: item count"
same "$TMP/err" "$TMP/other.warnings" "other.geojson: warnings"
"$PYXGEO" export "$TMP/g" "$TMP/g.csv"
same "$TMP/g.csv" "$TMP/other.expected" "other.geojson: items"

# Malformed input fails with the line where the record starts and stores
# nothing. Cases: "CSV text|message expected".
"$PYXGEO" create "$TMP/bad" >/dev/null
while IFS='|' read -r text message; do
    printf "$text" >"$TMP/bad.csv"
    if "$PYXGEO" import "$TMP/bad" "$TMP/bad.csv" >/dev/null 2>"$TMP/err"; then fail "accepted: $text"; fi
    grep -qF "bad.csv:$message" "$TMP/err" || { cat "$TMP/err" >&2; fail "wrong message for: $text"; }
done <<'EOF'
name,lat,lon\nA,1,2\n"B,3,4\n|3: a quoted field is not closed
name,lat,lon\n"A"x,1,2\n|2: a quoted field must be followed by a comma
name,lat,lon\n"multi\nline",1,\n|2: invalid number for lon: ""
name,lat,lon\nA,1,2x\n|2: invalid number for lon: "2x"
name,lat,lon\nA,1e39,2\n|2: invalid number for lat
name,kind,points,closed\nA,River,1 2,2\n|2: closed must be 0 or 1
name,kind,points\nA,River,1 2;3\n|2: a point needs "lat lon"
name,kind,points\nA,Town,1 2;3 4\n|2: a town needs one location
name,kind,points\nA,Blob,1 2\n|2: unknown kind "Blob"
EOF
"$PYXGEO" info "$TMP/bad" | grep -q "entries: 0" || fail "malformed input stored items"

# ---- Boxes across the 180th meridian -------------------------------------------
# WEST > EAST is passed on, not rejected or swapped: the box -20..20,
# 170..-170 covers 170..180 and -180..-170, its edges included.
printf 'name,lat,lon\nEast,0,175\nWest,0,-175\nMiddle,0,0\nNorth,30,175\nEdge,20,170\nOutside,0,169.9\n' \
    >"$TMP/dl.csv"
"$PYXGEO" create "$TMP/dl" >/dev/null
"$PYXGEO" import "$TMP/dl" "$TMP/dl.csv" >/dev/null
"$PYXGEO" area "$TMP/dl" -20 20 170 -170 >"$TMP/log" 2>"$TMP/err" || fail "area across the meridian failed"
[ ! -s "$TMP/err" ] || fail "area across the meridian: $(cat "$TMP/err")"
[ "$(cut -d, -f3 "$TMP/log" | tr '\n' ' ')" = "East West Edge " ] || fail "area across the meridian: $(cat "$TMP/log")"

# ---- Readers beside a writer ------------------------------------------------------
# An import opens the database before it reads its file; reading from a pipe
# keeps it open for writing until the pipe is closed. Meanwhile the read
# commands work and a second import is refused.
W="$TMP/w"
"$PYXGEO" create "$W" >/dev/null
"$PYXGEO" import "$W" "$TMP/dl.csv" >/dev/null
mkfifo "$TMP/pipe.csv"
exec 3<>"$TMP/pipe.csv" # held open, so that the import reads until it is closed
"$PYXGEO" import "$W" "$TMP/pipe.csv" >"$TMP/wlog" 2>&1 3>&- &
WRITER=$!
TRIES=0
until ls -l "/proc/$WRITER/fd" 2>/dev/null | grep -q "pipe.csv"; do
    [ ! -s "$TMP/wlog" ] || { cat "$TMP/wlog" >&2; fail "the import beside the readers failed"; }
    TRIES=$((TRIES + 1))
    [ "$TRIES" -lt 100 ] || fail "the import did not open its file"
    sleep 0.1
done
"$PYXGEO" info "$W" | grep -q "entries: 6" || fail "info beside a writer"
"$PYXGEO" find "$W" East | grep -q "^1,Town,East," || fail "find beside a writer"
"$PYXGEO" area "$W" -1 1 174 176 | grep -q "^1,Town,East," || fail "area beside a writer"
"$PYXGEO" get "$W" 2 | grep -q "^2,Town,West," || fail "get beside a writer"
"$PYXGEO" export "$W" "$TMP/w.csv" && grep -q "^Edge,Town,20,170," "$TMP/w.csv" || fail "export beside a writer"
! "$PYXGEO" import "$W" "$TMP/dl.csv" >/dev/null 2>&1 || fail "a second writer was let in"
printf 'name,lat,lon\nLate,1,1\n' >&3
exec 3>&-
wait "$WRITER" || { cat "$TMP/wlog" >&2; fail "the import beside the readers failed"; }
"$PYXGEO" info "$W" | grep -q "entries: 7" || fail "the import beside the readers stored nothing"
# Maps: the sample world map with the database's items, and a region of it
# with the items of the CSV file.
"$PYXGEO" render "$DATA/world.xml" "$TMP/world.png" --db "$DB" --size 720x360 | grep -q "720x360, 31[0-9] items in view" || fail "render with a database"
[ -s "$TMP/world.png" ] || fail "render wrote no picture"
"$PYXGEO" render "$DATA/world.xml" "$TMP/eu.png" --data "$DATA/zones.csv" --area 35 60 -10 30 --grat 5 | grep -q ", [1-9][0-9]* items in view" || fail "render of an area"
! "$PYXGEO" render "$DATA/world.xml" "$TMP/x.png" --area 60 35 -10 30 2>/dev/null || fail "render accepted an empty area"
echo "pyxgeo smoke: ok"
