#!/usr/bin/env bash
# Opening the geographic database and answering one area query, end to end in
# a new process each time, against SQLite's shell doing the same on the same
# towns:
#   pyxgeo area DB SOUTH NORTH WEST EAST
#   sqlite3 DB.sqlite "SELECT ... FROM rt JOIN items ... WHERE ..."
# Both stores hold the same random towns, written by geodb_towns. Each command
# runs once untimed first (the files are then in the page cache, and the two
# outputs must list the same item IDs), then RUNS times, the two in turn;
# the script prints both medians and the ratio ours/SQLite.
#
#   bench/geodb_open_query.sh [BUILD_DIR]          (default: build-bench)
#
# BUILD_DIR is a tree configured with -DPYX_BUILD_BENCH=ON; the script builds
# its two programs there (pyxgeo and geodb_towns). Environment:
#   PYX_BENCH_GEODB_N   number of towns (default 1000000)
#   PYX_BENCH_RUNS      timed runs of each command (default 50)
#   PYX_BENCH_BOX       "SOUTH NORTH WEST EAST" (default "45 46.5 7 8.5", 32
#                       towns at 1,000,000)
#   TMPDIR              where the stores are written (removed at the end)
#   PYX_JOBS            build jobs
set -euo pipefail
export LC_ALL=C
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
N="${PYX_BENCH_GEODB_N:-1000000}"
RUNS="${PYX_BENCH_RUNS:-50}"
read -r SOUTH NORTH WEST EAST <<<"${PYX_BENCH_BOX:-45 46.5 7 8.5}"
[[ -n "$EAST" ]] || { echo "geodb_open_query: PYX_BENCH_BOX needs four numbers" >&2; exit 2; }

if ! command -v sqlite3 >/dev/null; then
  echo "geodb_open_query: SQLite's shell is missing (PYX_SETUP_BENCH=1 scripts/setup.sh installs it)" >&2
  exit 1
fi
if [[ ! -f "$BUILD/build.ninja" && ! -f "$BUILD/Makefile" ]]; then
  echo "geodb_open_query: $BUILD is not a configured build tree (see scripts/bench.sh)" >&2
  exit 1
fi
cmake --build "$BUILD" --target pyxgeo geodb_towns -j "${PYX_JOBS:-$(nproc)}" >/dev/null
PYXGEO="$BUILD/examples/pyxgeo"
TOWNS="$BUILD/bench/geodb_towns"

TMP="$(mktemp -d "${TMPDIR:-/tmp}/pyx-geodb-open-query-XXXXXX")"
trap 'rm -rf "$TMP"' EXIT
DB="$TMP/towns"
echo "writing $N towns into both stores..."
"$TOWNS" "$DB" "$N"

SQL="SELECT items.id, items.kind, items.name, rt.minLat, rt.maxLat, rt.minLon, rt.maxLon
     FROM rt JOIN items ON items.id = rt.id
     WHERE rt.maxLat >= $SOUTH AND rt.minLat <= $NORTH AND rt.maxLon >= $WEST AND rt.minLon <= $EAST"
ours() { "$PYXGEO" area "$DB" "$SOUTH" "$NORTH" "$WEST" "$EAST"; }
theirs() { sqlite3 -batch -csv "$DB.sqlite" "$SQL"; }

# The untimed runs: warm cache, same answers.
ours >"$TMP/ours.csv"
theirs >"$TMP/theirs.csv"
cut -d, -f1 "$TMP/ours.csv" | sort -n >"$TMP/ours.ids"
cut -d, -f1 "$TMP/theirs.csv" | sort -n >"$TMP/theirs.ids"
HITS=$(wc -l <"$TMP/ours.ids")
if ! cmp -s "$TMP/ours.ids" "$TMP/theirs.ids"; then
  echo "geodb_open_query: the answers differ: pyxgeo $HITS items, sqlite3 $(wc -l <"$TMP/theirs.ids") items" >&2
  exit 1
fi
echo "box $SOUTH $NORTH $WEST $EAST: $HITS items in both"

# Wall-clock times from the shell's own clock, read without a process of its
# own; microseconds once the decimal point is dropped.
: >"$TMP/ours.us"
: >"$TMP/theirs.us"
for ((i = 0; i < RUNS; i++)); do
  t0=$EPOCHREALTIME; ours >/dev/null; t1=$EPOCHREALTIME; theirs >/dev/null; t2=$EPOCHREALTIME
  t0=${t0/./}; t1=${t1/./}; t2=${t2/./}
  echo $((10#$t1 - 10#$t0)) >>"$TMP/ours.us"
  echo $((10#$t2 - 10#$t1)) >>"$TMP/theirs.us"
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1000 }'; }
OURS=$(median "$TMP/ours.us")
THEIRS=$(median "$TMP/theirs.us")
awk -v o="$OURS" -v t="$THEIRS" -v n="$RUNS" -v towns="$N" 'BEGIN {
  printf "open + area query, %d towns, median of %d runs in new processes:\n", towns, n
  printf "  pyxgeo area  %9.2f ms\n", o
  printf "  sqlite3      %9.2f ms\n", t
  printf "  ours/SQLite  %9.2f\n", o / t
}'
