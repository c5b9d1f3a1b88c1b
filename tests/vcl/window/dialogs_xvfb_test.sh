#!/usr/bin/env bash
# The gallery's desktop page on a virtual X server: Tab and Shift+Tab move the
# focus ring through the page's controls; a button shows its hint in a window
# of its own; the open dialog comes up in a window of its own and a file is
# picked there with the keys; the save dialog writes a file and, the second
# time, asks before replacing it; the colour dialog takes a colour typed into
# its fields. The windows' pixels are read back from the X server. Skips (77)
# when Xvfb or xdotool are missing or no X server can be started.
#   dialogs_xvfb_test.sh GALLERY XSHOT
set -uo pipefail
GALLERY="$(readlink -f "$1")"; XSHOT="$(readlink -f "$2")"
SKIP=77
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit $SKIP; }
done
TMP="$(mktemp -d)"
XPID=""; GPID=""
cleanup() {
  [[ -n "$GPID" ]] && kill "$GPID" 2>/dev/null
  [[ -n "$XPID" ]] && kill "$XPID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 141 190); do
  [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
  XPID=$!
  for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X$n" ]] && break
    kill -0 "$XPID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -e "/tmp/.X11-unix/X$n" ]] && kill -0 "$XPID" 2>/dev/null; then
    export DISPLAY=":$n"
    break
  fi
  kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; XPID=""
done
[[ -n "$XPID" ]] || { echo "skip: no X server could be started"; cat "$TMP/xvfb.log"; exit $SKIP; }

# The dialogs start in the working directory: a folder of our own.
mkdir -p "$TMP/files/sub"
echo x >"$TMP/files/other.txt"
echo x >"$TMP/files/pick.mol"
cd "$TMP/files" || exit 1

export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$GALLERY" --window --page=Desktop "$TMP/out" >"$TMP/gallery.out" 2>"$TMP/gallery.err" &
GPID=$!
fail() { echo "FAIL: $*"; echo "--- gallery output"; cat "$TMP/gallery.out" "$TMP/gallery.err"; exit 1; }

WID="$(timeout 20 xdotool search --sync --onlyvisible --name '^PYX gallery$' 2>/dev/null | head -n1)"
[[ -n "$WID" ]] || fail "the gallery window did not appear"
for _ in $(seq 50); do grep -q "desktop: ResultLabel at" "$TMP/gallery.out" && break; sleep 0.1; done
declare -A X Y W H
while read -r name x y w h; do X[$name]=$x; Y[$name]=$y; W[$name]=$w; H[$name]=$h; done < <(
  sed -n 's/.*desktop: \([A-Za-z]*\) at \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4 \5/p' "$TMP/gallery.out")
FIELDS=(NameEdit KindCombo DatePicker AmountBar NotesMemo)
for c in "${FIELDS[@]}" OpenButton SaveButton ColourButton ResultLabel; do
  [[ -n "${X[$c]:-}" ]] || fail "the page did not say where $c is"
done

# Dark pixels of the ring's top edge (2 pixels high, 4 above each field),
# one count per field.
ring_counts() {
  local args=()
  for c in "${FIELDS[@]}"; do args+=($((X[$c] - 4)) $((Y[$c] - 4)) $((W[$c] + 8)) 2); done
  "$XSHOT" "$WID" "$TMP/$1.png" "${args[@]}" | awk '{print $2}' | xargs
}
# Waits until the ring surrounds field number $1 alone.
expect_ring() {
  local want=$1 counts=()
  for _ in $(seq 30); do
    read -r -a counts < <(ring_counts "$2")
    local ok=1
    for i in "${!FIELDS[@]}"; do
      local c=${FIELDS[$i]} full=$(( (W[${FIELDS[$i]}] + 8) * 2 ))
      if (( i == want )); then (( counts[i] >= full - 4 )) || ok=0; else (( counts[i] <= 4 )) || ok=0; fi
      : "$c"
    done
    (( ok )) && return 0
    sleep 0.2
  done
  fail "after $2 the focus ring is not around ${FIELDS[$want]} alone (top edges: ${counts[*]})"
}
# The pointer first, then the press: a press within a few milliseconds of the
# window getting the focus (the pointer entering it, with no window manager)
# is taken as the activating click and dropped.
click() {
  xdotool mousemove --window "$1" "$2" "$3" || fail "xdotool could not move the pointer"
  sleep 0.2
  xdotool click 1 || fail "xdotool could not click"
}
center() { echo $((X[$1] + W[$1] / 2)) $((Y[$1] + H[$1] / 2)); }
# The X server gives the keys to the window under the pointer.
keys() {
  local w=$1; shift
  xdotool mousemove --window "$w" 5 5 || fail "xdotool could not move the pointer"
  sleep 0.2
  xdotool key --delay 60 "$@" || fail "xdotool could not type"
}
# Sets WIN to the window named $1 once it shows.
wait_window() {
  WIN="$(timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1)"
  [[ -n "$WIN" ]] || fail "no window '$1' appeared"
  sleep 0.4
}
wait_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window '$1' did not close"
}
wait_line() {
  for _ in $(seq 50); do grep -qF -- "$1" "$TMP/gallery.out" && return 0; sleep 0.1; done
  fail "the gallery did not report '$1'"
}

sleep 0.5
# The focus: a click into the name field, then Tab through the fields and
# Shift+Tab back.
click "$WID" $(center NameEdit)
expect_ring 0 click
for i in 1 2 3 4; do
  keys "$WID" Tab
  expect_ring "$i" "tab$i"
done
keys "$WID" shift+Tab
expect_ring 3 shift-tab
echo "the focus ring followed Tab and Shift+Tab through ${#FIELDS[@]} fields"

# A hint: the pointer resting on the open button brings a small window of
# its own with the button's hint text.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
BEFORE="$(visible_windows)"
read -r OX OY < <(center OpenButton)
xdotool mousemove --window "$WID" $((OX - 30)) "$OY" || fail "xdotool could not move the pointer"
sleep 0.1
xdotool mousemove --window "$WID" $((OX - 20)) "$OY" || fail "xdotool could not move the pointer"
HID=""
for _ in $(seq 20); do
  sleep 0.1
  HID="$(comm -13 <(echo "$BEFORE") <(visible_windows) | head -n1)"
  [[ -n "$HID" ]] && break
done
[[ -n "$HID" ]] || fail "no hint window came up over the open button"
read -r HW HH < <(xdotool getwindowgeometry "$HID" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
read -r HDARK < <("$XSHOT" "$HID" "$TMP/hint.png" 0 0 "$HW" "$HH" | awk '{print $2}')
(( HDARK > 40 )) || fail "the hint window shows no text (dark $HDARK)"
echo "a hint window of ${HW}x${HH} came up over the open button"

# The open dialog: the file list shows the folder's files; Shift+Tab from the
# name field reaches the list, Down twice picks the second file, Enter opens.
read -r RDARK0 < <("$XSHOT" "$WID" "$TMP/result0.png" "${X[ResultLabel]}" "${Y[ResultLabel]}" "${W[ResultLabel]}" "${H[ResultLabel]}" | awk '{print $2}')
click "$WID" $(center OpenButton)
wait_window '^Open a file$'; DID=$WIN
read -r LIST NAME0 < <("$XSHOT" "$DID" "$TMP/open0.png" 216 40 376 262 100 310 380 24 | awk '{print $2}' | xargs)
(( LIST > 60 )) || fail "the open dialog's file list shows no names (dark $LIST)"
keys "$DID" shift+Tab Down Down
sleep 0.3
read -r NAME1 < <("$XSHOT" "$DID" "$TMP/open1.png" 100 310 380 24 | awk '{print $2}')
(( NAME1 > NAME0 + 40 )) || fail "the picked name does not show in the name field ($NAME0 -> $NAME1)"
keys "$DID" Return
wait_gone '^Open a file$'
wait_line "desktop: opened $TMP/files/pick.mol"
for _ in $(seq 30); do
  read -r RDARK1 < <("$XSHOT" "$WID" "$TMP/result1.png" "${X[ResultLabel]}" "${Y[ResultLabel]}" "${W[ResultLabel]}" "${H[ResultLabel]}" | awk '{print $2}')
  (( RDARK1 > RDARK0 + 100 )) && break
  sleep 0.2
done
(( RDARK1 > RDARK0 + 100 )) || fail "the page does not show the opened file ($RDARK0 -> $RDARK1)"
echo "the open dialog picked pick.mol by the keys; the page shows it"

# The save dialog: Enter saves notes.txt; the second time the name exists and
# the replace question comes up: Y replaces the file.
click "$WID" $(center SaveButton)
wait_window '^Save the notes$'; SID=$WIN
keys "$SID" Return
wait_gone '^Save the notes$'
wait_line "desktop: saved $TMP/files/notes.txt"
[[ -s "$TMP/files/notes.txt" ]] || fail "notes.txt was not written"
: >"$TMP/files/notes.txt"
click "$WID" $(center SaveButton)
wait_window '^Save the notes$'; SID=$WIN
keys "$SID" Return
wait_window '^Replace the file$'; QID=$WIN
keys "$QID" y
wait_gone '^Replace the file$'
for _ in $(seq 50); do [[ -s "$TMP/files/notes.txt" ]] && break; sleep 0.1; done
[[ -s "$TMP/files/notes.txt" ]] || fail "notes.txt was not replaced"
# No goes back to the dialog (a dialog after a dialog), Escape cancels there.
click "$WID" $(center SaveButton)
wait_window '^Save the notes$'; SID=$WIN
keys "$SID" Return
wait_window '^Replace the file$'; QID=$WIN
keys "$QID" n
wait_gone '^Replace the file$'
wait_window '^Save the notes$'; SID=$WIN
keys "$SID" Escape
wait_gone '^Save the notes$'
wait_line "desktop: save: cancelled"
echo "the save dialog saved, asked before replacing, replaced the file, and went back to the dialog after No"

# The colour dialog: Tab from the basic colours past the custom ones into
# the red, green and blue fields (each selected on entry); 0, 255, 0 is pure
# green; Enter takes it.
click "$WID" $(center ColourButton)
wait_window '^Colour$'; CID=$WIN
keys "$CID" Tab Tab 0 Tab 2 5 5 Tab 0
sleep 0.3
read -r PREVIEW < <("$XSHOT" "$CID" "$TMP/colour.png" 260 36 180 40 | awk '{print $2}')
keys "$CID" Return
wait_gone '^Colour$'
wait_line "desktop: colour"
grep -q "desktop: colour clLime" "$TMP/gallery.out" || fail "the colour dialog did not give pure green"
echo "the colour dialog gave pure green from its fields"

kill -TERM "$GPID"
for _ in $(seq 100); do kill -0 "$GPID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GPID" 2>/dev/null && { kill -KILL "$GPID"; fail "the gallery did not end when asked"; }
wait "$GPID"; RC=$?; GPID=""
(( RC == 0 )) || fail "the gallery ended with $RC"
[[ -n "${PYX_KEEP_SHOTS:-}" ]] && cp "$TMP"/*.png "$PYX_KEEP_SHOTS/"
echo "dialogs window test passed"
