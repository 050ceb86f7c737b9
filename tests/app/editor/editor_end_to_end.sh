#!/usr/bin/env bash
# The editor as a user meets it, on a real display (X11 on Xvfb natively, the Windows window under Wine),
# driven from outside with xdotool:
#   1. started under the editor's name on a fresh workshop: the work folders are made and the tabs
#      shown; a new character is made, a stroke drawn on its atlas and saved with Ctrl+S and Enter, and
#      the atlas on disk holds the stroke; a close with unsaved work opens the dialog and the window
#      stays; "discard" ends the editor with exit code 0;
#   2. with --editor on a copy of the assets (developer mode): a stroke on the ground tile, Ctrl+S and
#      Enter write the tile with a backup and its manifest; a close with nothing unsaved ends it.
# Usage: editor_end_to_end.sh TAVVIK   (TAVVIK ending in .exe runs under wine; needs $DISPLAY)
set -euo pipefail

exe=$1
work_name=tavvik_editor_e2e

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source=../../support/editor_window.sh
source "$(dirname "$0")/../../support/editor_window.sh"

creations=$workshop/creations

# Canvas pixel (x, y) at scale 1 is window pixel (x, y).
move() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.1; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.2; }
# A stroke with the left button held from (x1, y) to (x2, y).
stroke() {
  move "$1" "$3"
  xdotool mousedown 1
  sleep 0.1
  local x
  for x in $(seq "$1" 4 "$2"); do move "$x" "$3"; done
  xdotool mouseup 1
  sleep 0.2
}
keys() { xdotool key "$@"; sleep 0.3; }
# Waits up to 10 s for a command to succeed (a save confirmed is written within a pass or two, later when
# the machine is busy); its last answer is the status.
within_10s() {
  local _
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  "$@"
}
saved_atlas() { [ -n "$(find "$creations/characters" -name atlas.png 2>/dev/null | head -1)" ]; }

# Pixel checks are gathered, then read from one screenshot.
checks=()
expect_pixel() { checks+=("$1 $2 $3 $4"); }
verify_pixels() {
  sleep 0.3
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

BAND=22,24,29        # 0xFF1D1816, the top band
BACK=30,32,38        # 0xFF26201E, the canvas behind the tabs
ACCENT=79,157,255    # 0xFFFF9D4F, the active tab
FACE=42,45,53        # 0xFF352D2A, an inactive tab

# ---------------------------------------------------------------------------------------------------
# 1. Workshop mode under the editor's name, on a fresh workshop.
start_editor "$editor_exe" --editor-scale 1
[ "$WIDTH" = 720 ] && [ "$HEIGHT" = 420 ] || fail "workshop: the window is ${WIDTH}x${HEIGHT}, want 720x420"
for folder in enemies characters tiles combos i18n; do
  [ -d "$creations/$folder" ] || fail "workshop: the folder $folder was not made"
done
expect_pixel 1 1 $BAND "top band"
expect_pixel 1 200 $BACK "canvas"
expect_pixel 105 2 $ACCENT "first tab, active"
expect_pixel 107 8 $ACCENT "first tab, active"
expect_pixel 178 2 $FACE "second tab"
expect_pixel 322 2 $FACE "fourth tab (packages)"
verify_pixels

# A new character: the header's new button, the proposal confirmed with Enter.
w_new=$((250 + 42 + 2 + 42 + 6))  # the male and female buttons at their minimum width
click $((w_new + 5)) 25
keys Return
[ -f "$creations/enemies/enemy1.nota" ] && fail "workshop: the new character was written before saving"
# A stroke across the torso part of the atlas (zoom 9, pan (4, 4)) and a save.
stroke 60 200 140
keys ctrl+s
keys Return
within_10s saved_atlas
atlas=$(find "$creations/characters" -name atlas.png 2>/dev/null | sort | head -1)
if [ -z "$atlas" ]; then
  fail "workshop: no atlas was saved"
  ls -R "$creations" >&2 || true
  cat "$work/err" >&2
else
  # The saved atlas is not blank: the stroke is in it.
  colours=$(/usr/bin/convert "$atlas" -format '%k' info:)
  [ "$colours" -gt 1 ] || fail "workshop: the saved atlas $atlas holds $colours colour(s), the stroke is missing"
  cp "$atlas" "$work/saved.png"
fi

# Unsaved work, then a close request: the dialog opens and the window stays.
stroke 60 200 160
"$py" "$here/close_request.py" "$win"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "workshop: the editor ended at a close request with unsaved work"
xdotool getwindowgeometry "$win" >/dev/null 2>&1 || fail "workshop: the window is gone after the close request"
# The unsaved-changes dialog's title band (0xFF5A3A22) over the darkened tab.
expect_pixel 300 165 34,58,90 "unsaved-changes dialog"
verify_pixels
# "Discard" (the dialog's left button) ends the editor with exit code 0; nothing more is written.
click 256 218
ended
[ "$rc" = 0 ] || fail "workshop: the editor ended with $rc after discard, want 0"
if [ -n "$atlas" ] && ! cmp -s "$atlas" "$work/saved.png"; then fail "workshop: the discarded stroke was written"; fi

# ---------------------------------------------------------------------------------------------------
# 2. Developer mode on a copy of the assets.
cp -r "$src/assets" "$work/assets"
if [ $wine = 1 ]; then
  export TAVVIK_ASSETS="Z:${work//\//\\}\\assets"
else
  export TAVVIK_ASSETS=$work/assets
fi
start_editor "$exe" --editor --editor-scale 1
click $((104 + 62 + 2 + 5)) 6  # "Stages"
expect_pixel $((104 + 62 + 2 + 5)) 2 $ACCENT "developer mode: the terrain tab, active"
verify_pixels
stroke 10 120 60  # across the ground image
keys ctrl+s
keys Return
ground_changed() { ! cmp -s "$src/assets/tiles/ground.png" "$work/assets/tiles/ground.png"; }
within_10s ground_changed || fail "developer mode: tiles/ground.png did not change"
manifest=$(find "$work/assets" -ipath '*backup*' -iname 'manifest*' 2>/dev/null | head -1)
if [ -z "$manifest" ]; then
  fail "developer mode: no backup manifest"
  find "$work/assets" -newer "$work/shot.png" -type f >&2 || true
else
  backup=$(dirname "$manifest")
  found=$(find "$backup" -name ground.png | head -1)
  [ -n "$found" ] && cmp -s "$found" "$src/assets/tiles/ground.png" || fail "developer mode: the backup does not hold the old ground tile"
fi
# Nothing unsaved: a close request ends the editor.
"$py" "$here/close_request.py" "$win"
ended
[ "$rc" = 0 ] || fail "developer mode: the editor ended with $rc after a close request, want 0"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "editor end to end: all checks passed"
