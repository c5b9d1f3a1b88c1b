#!/bin/sh
# pyxmol on the sample file, with every kind of line end, and on inputs it
# cannot use: an empty file, blank lines, bytes of a program, plain text.
# Then a substructure search that stops at its step limit, and the
# monoisotopic mass of a labelled compound.
# Arguments: the pyxmol program, the examples/data folder, tests/data/molkit.
set -eu
PYXMOL="$1"
SAMPLE="$2/sample.sdf"
DATA="$3"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "pyxmol check: $*" >&2; exit 1; }

# run WHAT STATUS PATTERN ARGS...: pyxmol ARGS must end with STATUS and say
# PATTERN on standard error; its standard output is left in $TMP/out.
run() {
    what="$1" want="$2" pattern="$3"
    shift 3
    set +e
    "$PYXMOL" "$@" >"$TMP/out" 2>"$TMP/err"
    got=$?
    set -e
    [ "$got" -eq "$want" ] || { cat "$TMP/err" >&2; fail "$what: exit status $got, not $want"; }
    grep -q -- "$pattern" "$TMP/err" || { cat "$TMP/err" >&2; fail "$what: standard error does not say \"$pattern\""; }
}

# ---- Inputs without a readable record: status 1 and a reason ---------------
: >"$TMP/empty.sdf"
printf '\n   \n\n' >"$TMP/blank.sdf"
printf 'Shopping list\n\nmilk\neggs\nflour\nsugar\n' >"$TMP/note.txt"
run "empty file" 1 "the file is empty" "$TMP/empty.sdf"
run "blank lines" 1 "holds no structure records" "$TMP/blank.sdf"
run "program bytes" 1 "no record could be read" "$PYXMOL"
run "plain text" 1 "no record could be read" "$TMP/note.txt"
run "plain text, counted" 1 "no record could be read" --count "$TMP/note.txt"
[ ! -s "$TMP/out" ] || fail "plain text, counted: a count was printed"

# ---- Readable files: status 0 and the summary --------------------------------
run "sample" 0 "29 records, 29 listed, 0 not readable" "$SAMPLE"
cp "$TMP/out" "$TMP/lf.out"
{ sed -n '1,/^\$\$\$\$/p' "$SAMPLE"; printf 'not a record\nat all\n\nnor a counts line\n$$$$\n'; } >"$TMP/mixed.sdf"
run "one good record, one bad" 0 "2 records, 1 listed, 1 not readable" "$TMP/mixed.sdf"
grep -q "record 2: the counts line is not readable" "$TMP/err" || fail "the bad record is not reported"

# The same listing with CR LF and with lone CR (old Macintosh files).
tr -d '\r' <"$SAMPLE" | sed 's/$/\r/' >"$TMP/crlf.sdf"
tr -d '\r' <"$SAMPLE" | tr '\n' '\r' >"$TMP/cr.sdf"
for f in crlf cr; do
    run "$f line ends" 0 "29 records, 29 listed, 0 not readable" "$TMP/$f.sdf"
    cmp -s "$TMP/out" "$TMP/lf.out" || { diff "$TMP/lf.out" "$TMP/out" >&2 || true; fail "$f line ends: another listing"; }
done

# ---- A search that stops at its step limit -----------------------------------
# A chain ending in a ring of three, in a grid of carbon atoms (rings of
# four only): the search walks the grid's paths until it gives up.
run "search at the step limit" 0 "3 records, 1 listed, 0 not readable, 1 not searched to the end" \
    --sub "$DATA/chain_triangle.mol" "$DATA/search_limit.sdf"
grep -q "record 1 (carbon grid): the search stopped at its limit" "$TMP/err" || fail "the stopped search is not reported"
grep -q "^2  icosylcyclopropane" "$TMP/out" || fail "the matching record is not listed"
! grep -q "carbon grid" "$TMP/out" || fail "the undecided record is listed"
run "search at the step limit, counted" 0 "1 not searched to the end" --count --sub "$DATA/chain_triangle.mol" \
    "$DATA/search_limit.sdf"
[ "$(cat "$TMP/out")" = "1" ] || fail "search at the step limit, counted: $(cat "$TMP/out")"

# ---- Monoisotopic mass of labelled atoms ---------------------------------------
# Chloroform-d: 12C, 2H (2.014102), 3 x 35Cl.
run "sample again" 0 "29 records" "$SAMPLE"
grep -A1 "^17  chloroform-d" "$TMP/out" | grep -q "monoisotopic 118.920664 " || fail "monoisotopic mass of CDCl3"
run "sample as CSV" 0 "29 records" --csv "$SAMPLE"
grep -q "^17,chloroform-d,CDCl3,119.378,118.920664," "$TMP/out" || fail "monoisotopic mass of CDCl3 in CSV"
echo "pyxmol check: all cases passed"
