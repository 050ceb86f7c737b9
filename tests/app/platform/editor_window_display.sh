#!/usr/bin/env bash
# The editor window on a real display, natively (X11 on Xvfb) and under Wine (the Windows window): the
# probe (editor_window_probe.cpp) opens the window and prints the events it polls; this script drives the
# window from outside with xdotool (and a close request through close_request.py), checks the events and
# their order, and checks the screen's pixels: the canvas at scale 1 and 2, the margin colour and the
# letterbox at a larger size.
# Usage: editor_window_display.sh PROBE   (PROBE ending in .exe runs under wine; needs $DISPLAY with a
# screen of at least 1620x1050, so that Wine does not shrink the larger windows to fit)
set -euo pipefail

probe=$1
here=$(cd "$(dirname "$0")" && pwd)
run=("$probe")
wine=0
if [[ $probe == *.exe ]]; then
  run=(wine "$probe")
  wine=1
fi

# The system's Python (a shim in front of another one may take seconds to start).
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3

work=$(mktemp -d /tmp/tavvik_editor_window.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

log=$work/log
# The probe's output without Wine's carriage returns.
lines() { tr -d '\r' <"$log"; }

# Waits until a line matching the extended regex appears after line $2 (default 0); 10 s at most.
wait_line() {
  local pattern=$1 after=${2:-0}
  for _ in $(seq 200); do
    if lines | tail -n +"$((after + 1))" | grep -Eq "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "no line /$pattern/ after line $after; the probe said:"
  lines | tail -n +"$((after + 1))" >&2
  return 1
}

# The number of lines so far, once the probe has said nothing new for 0.3 s (the system may add its own
# moves after a pointer warp or a resize).
mark() {
  local n m
  n=$(lines | wc -l)
  for _ in $(seq 40); do
    sleep 0.3
    m=$(lines | wc -l)
    [ "$m" = "$n" ] && break
    n=$m
  done
  echo "$n"
}

# The events after line $1 in a form that keeps only each kind's meaningful fields:
#   5 X Y CX CY | 1 BUTTON PRESSED | 2 NOTCHES | 3 CODE FLAGS | 4 CHAR | 6 | 7 | 8
events_after() {
  lines | tail -n +"$(($1 + 1))" | awk '$1 == "ev" {
    k = $2
    if (k == 5) print k, $5, $6, $7, $8
    else if (k == 1) print k, $3, $4
    else if (k == 2 || k == 4) print k, $5
    else if (k == 3) print k, $5, $6
    else print k
  }'
}

# Compares the events after line $1 with the expected lines ($2, one event a line); with a fourth
# argument "no-moves", mouse moves are left out of the comparison.
expect_events() {
  local after=$1 expected=$2 what=$3 got
  got=$(events_after "$after")
  [ "${4:-}" = no-moves ] && got=$(grep -v '^5 ' <<<"$got" || true)
  if [ "$got" != "$expected" ]; then
    fail "$what: events differ"
    diff <(echo "$expected") <(echo "$got") >&2 || true
  fi
}

start() {
  local scale=$1
  : >"$log"
  "${run[@]}" "$scale" >"$log" 2>"$work/stderr" &
  pid=$!
  wait_line '^shown ' || { cat "$work/stderr" >&2; exit 1; }
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tavvik editor$' | head -1)
  [ -n "$win" ] || { fail "no window named 'Tavvik editor'"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y, WIDTH, HEIGHT
  wx=$X
  wy=$Y
}

# Ends the probe with two close requests (the first only asks; the window stays).
stop() {
  local m
  m=$(mark)
  "$py" "$here/close_request.py" "$win"
  wait_line '^ev 7 ' "$m" || true
  sleep 0.3
  if ! kill -0 "$pid" 2>/dev/null; then fail "the window went at the first close request"; fi
  if ! xdotool getwindowgeometry "$win" >/dev/null 2>&1; then fail "the window is gone after a close request"; fi
  "$py" "$here/close_request.py" "$win"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then fail "the probe still runs after the second close request"; fi
  wait "$pid" || fail "the probe ended with code $?"
  pid=
  expect_events "$m" $'7\n7' "close requests"
}

# Pixel checks are gathered, then read from one screenshot with one convert call.
checks=()
expect_pixel() { checks+=("$1 $2 $3 $4"); }
verify_pixels() {
  import -window root "$work/shot.png"
  local format="" c x y
  for c in "${checks[@]}"; do
    read -r x y _ <<<"$c"
    format+="%[pixel:p{$((wx + x)),$((wy + y))}]\n"
  done
  mapfile -t got < <(/usr/bin/convert "$work/shot.png" -format "$format" info: |
    sed -E 's/^s?rgba?\(([0-9]+),([0-9]+),([0-9]+).*$/\1,\2,\3/')
  local i=0 want what
  for c in "${checks[@]}"; do
    read -r x y want what <<<"$c"
    [ "${got[$i]:-}" = "$want" ] || fail "$what: pixel ($x, $y) of the window is ${got[$i]:-none}, want $want"
    i=$((i + 1))
  done
  checks=()
}

BG=96,64,32
MARK_A=255,192,0
MARK_B=0,255,128
MARK_C=192,0,255
MARGIN=16,17,20

# ---------------------------------------------------------------------------------------------------
# Scale 1: the canvas fills the window pixel for pixel.
start 1
[ "$WIDTH" = 720 ] && [ "$HEIGHT" = 420 ] || fail "scale 1: the window is ${WIDTH}x${HEIGHT}, want 720x420"
grep -q '^shown 720 420 1 0 0$' <(lines) || fail "scale 1: first picture not 720x420 at k 1"
expect_pixel 0 0 $MARK_A "scale 1 top-left mark"
expect_pixel 9 9 $MARK_A "scale 1 top-left mark"
expect_pixel 10 10 $BG "scale 1 canvas"
expect_pixel 719 419 $MARK_B "scale 1 bottom-right mark"
expect_pixel 0 419 $MARK_C "scale 1 bottom-left mark"
verify_pixels

# A larger window at k 1: the canvas centred at (140, 140) in the margin colour.
m=$(mark)
xdotool windowsize "$win" 1000 700
wait_line '^shown 1000 700 1 140 140$' "$m"
expect_events "$m" '6' "resize" no-moves
expect_pixel 139 300 $MARGIN "left margin"
expect_pixel 500 139 $MARGIN "top margin"
expect_pixel 860 300 $MARGIN "right margin"
expect_pixel 500 560 $MARGIN "bottom margin"
expect_pixel 0 0 $MARGIN "margin where the canvas stood before the resize"
expect_pixel 140 140 $MARK_A "letterboxed top-left mark"
expect_pixel 859 559 $MARK_B "letterboxed bottom-right mark"
verify_pixels
stop

# ---------------------------------------------------------------------------------------------------
# Scale 2: every canvas pixel a 2x2 block; then input, and a larger size with the canvas letterboxed at
# k 2.
start 2
[ "$WIDTH" = 1440 ] && [ "$HEIGHT" = 840 ] || fail "scale 2: the window is ${WIDTH}x${HEIGHT}, want 1440x840 (the screen must hold it)"
expect_pixel 19 19 $MARK_A "scale 2 top-left mark"
expect_pixel 20 20 $BG "scale 2 canvas"
expect_pixel 0 839 $MARK_C "scale 2 bottom-left mark"
expect_pixel 19 820 $MARK_C "scale 2 bottom-left mark"
expect_pixel 20 819 $BG "scale 2 canvas"
expect_pixel 1420 820 $MARK_B "scale 2 bottom-right mark"
expect_pixel 1439 839 $MARK_B "scale 2 bottom-right mark"
verify_pixels

# A click: the position, then the button, down and up; canvas pixels are window pixels halved, floored.
xdotool mousemove --window "$win" 101 61
wait_line '^ev 5 0 0 101 61 50 30$'
m=$(mark)
xdotool click 1
wait_line '^ev 1 1 0 ' "$m"
expect_events "$m" $'5 101 61 50 30\n1 1 1\n5 101 61 50 30\n1 1 0' "left click"
m=$(mark)
xdotool click 3
wait_line '^ev 1 3 0 ' "$m"
expect_events "$m" $'5 101 61 50 30\n1 3 1\n5 101 61 50 30\n1 3 0' "right click"

# Keys: Shift and A with Shift held (the lower-case code, then the typed capital); Ctrl and S with Ctrl
# held (no typed character); Enter (no typed character).
m=$(mark)
xdotool key shift+a
wait_line '^ev 4 ' "$m"
expect_events "$m" $'3 1114123 2\n3 97 2\n4 65' "Shift+A"
m=$(mark)
xdotool key ctrl+s Return
wait_line '^ev 3 0 0 1114114 ' "$m"
expect_events "$m" $'3 1114123 1\n3 115 1\n3 1114114 0' "Ctrl+S, Enter"

# Backspace held: one press event per auto-repeat.
m=$(mark)
xdotool keydown BackSpace
sleep 1.2
xdotool keyup BackSpace
sleep 0.2
repeats=$(events_after "$m" | grep -c '^3 1114112 0$' || true)
others=$(events_after "$m" | grep -vc '^3 1114112 0$' || true)
[ "$repeats" -ge 3 ] || fail "Backspace held 1.2 s gave $repeats presses, want the first and its repeats"
[ "$others" = 0 ] || fail "Backspace held gave other events too"

# The wheel: button 4 is a notch away from the user (-1), button 5 one toward (+1).
m=$(mark)
xdotool click 4 click 5 click 5
wait_line '^ev 2 ' "$m"
sleep 0.2
expect_events "$m" $'2 -1\n2 1\n2 1' "wheel"

# A larger window: one resize event; the canvas at k 2 centred at (80, 80) in the margin colour.
m=$(mark)
xdotool windowsize "$win" 1600 1000
wait_line '^shown 1600 1000 2 80 80$' "$m"
expect_events "$m" '6' "resize" no-moves
expect_pixel 79 500 $MARGIN "left margin"
expect_pixel 500 79 $MARGIN "top margin"
expect_pixel 1520 500 $MARGIN "right margin"
expect_pixel 500 920 $MARGIN "bottom margin"
expect_pixel 0 0 $MARGIN "margin where the canvas stood before the resize"
expect_pixel 80 80 $MARK_A "letterboxed top-left mark"
expect_pixel 99 99 $MARK_A "letterboxed top-left mark"
expect_pixel 100 100 $BG "letterboxed canvas"
expect_pixel 1519 919 $MARK_B "letterboxed bottom-right mark"
expect_pixel 80 919 $MARK_C "letterboxed bottom-left mark"
verify_pixels
# Moves in the margins are negative canvas coordinates (rounded toward minus infinity).
m=$(mark)
xdotool mousemove --window "$win" 79 83
wait_line '^ev 5 ' "$m"
expect_events "$m" '5 79 83 -1 1' "move in the left margin"
m=$(mark)
xdotool mousemove --window "$win" 84 77
wait_line '^ev 5 ' "$m"
expect_events "$m" '5 84 77 2 -2' "move in the top margin"

stop

if [ $wine = 0 ]; then
  # Natively, a window destroyed from outside gives kind 8 and ends the loop at once.
  start 1
  m=$(mark)
  xdotool windowclose "$win" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "the probe still runs after its window was destroyed"
  wait "$pid" || fail "the probe ended with code $? after its window was destroyed"
  pid=
  expect_events "$m" '8' "destroyed"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "editor window: all checks passed"
