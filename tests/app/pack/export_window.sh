#!/usr/bin/env bash
# The Packages tab's export in the real window (X11 on Xvfb natively, the Windows window under Wine),
# driven from outside with xdotool: the editor starts under its own name on a fresh workshop whose
# creations hold one enemy type ("brawler") and one environment ("beach"), copied from the windowless
# export's workshop (ExportEndToEnd.WriteTheZip); the Packages tab is opened, both rows ticked, the
# head chosen as the icon and Export pressed. The ZIP, the staging folder and the expected entries are
# then copied to OUT for export_unzip.py and ExportEndToEnd.TheUnpackedFilesPassTheCheckAgain.
# Usage: export_window.sh TAVVIK SOURCE OUT   (SOURCE: the windowless export's folder; TAVVIK ending in
# .exe runs under wine; needs $DISPLAY)
set -euo pipefail

exe=$1
source_dir=$2
out=$3

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/err" ] && cat "$work/err" >&2
  exit 1
}

work_name=tavvik_export_window
# shellcheck source=../../support/editor_window.sh
source "$(dirname "$0")/../../support/editor_window.sh"

for f in expected.txt workshop/creations/enemies/brawler.nota workshop/creations/tiles/beach/env.nota; do
  [ -f "$source_dir/$f" ] || fail "$source_dir/$f is missing (ExportEndToEnd.WriteTheZip writes it)"
done
rm -rf "$out"

mkdir -p "$workshop"
cp -r "$source_dir/workshop/creations" "$workshop/creations"

start_editor "$editor_exe" --editor-scale 1

# Canvas pixel (x, y) at scale 1 is window pixel (x, y).
click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.3
}

click 330 6    # the fourth tab, "Packages"
click 175 93   # the first skin row: brawler
click 325 93   # the first environment row: beach
click 270 268  # the icon from the head
click 270 292  # Export

zip=$workshop/exports/my_pack.zip
for _ in $(seq 100); do [ -f "$zip" ] && break; sleep 0.1; done
[ -f "$zip" ] || fail "no exports/my_pack.zip after Export"
sleep 0.5  # the info dialog is up; the ZIP is complete before it opens
xdotool key Return
sleep 0.3

# Nothing unsaved: a close request ends the editor with exit code 0.
"$py" "$here/close_request.py" "$win"
ended
[ "$rc" = "still running" ] && fail "the editor still runs after a close request"
[ "$rc" = 0 ] || fail "the editor ended with $rc after a close request, want 0"

mkdir -p "$out/workshop/exports" "$out/workshop/staging"
cp "$zip" "$out/workshop/exports/"
cp -r "$workshop/staging/my_pack" "$out/workshop/staging/"
cp "$source_dir/expected.txt" "$out/"
rm -rf "$workshop"
echo "export in the window: my_pack.zip written"
