#!/usr/bin/env bash
# Builds a release tree and runs the benchmark suite.
#   scripts/bench.sh [google-benchmark arguments...]
# A run without arguments ends with the geographic database's opening-and-query
# script (bench/geodb_open_query.sh); arguments pick or tune the benchmark
# programs, and then the script is left out.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-bench"
PYX_SETUP_BENCH=1 "$ROOT/scripts/setup.sh"
PYX_BUILD_TYPE=Release "$ROOT/scripts/build.sh" "$BUILD" -DPYX_BUILD_BENCH=ON >/dev/null
for b in "$BUILD"/bench/bench_*; do
  [[ -x "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
if (($# == 0)); then
  echo "== geodb_open_query"
  "$ROOT/bench/geodb_open_query.sh" "$BUILD"
fi
