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
src=$(cd "$(dirname "$0")/../../.." && pwd)
here=$src/tests/app/platform
wine=0
[[ $exe == *.exe ]] && wine=1

py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3

work=$(mktemp -d /tmp/tavvik_export_window.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/err" ] && cat "$work/err" >&2
  exit 1
}

for f in expected.txt workshop/creations/enemies/brawler.nota workshop/creations/tiles/beach/env.nota; do
  [ -f "$source_dir/$f" ] || fail "$source_dir/$f is missing (ExportEndToEnd.WriteTheZip writes it)"
done
rm -rf "$out"

export LC_ALL=C.UTF-8 LANG=C.UTF-8  # English editor texts
unset TAVVIK_ASSETS
if [ $wine = 1 ]; then
  editor_exe=$work/tavvik-editor.exe
  cp "$exe" "$editor_exe"
  appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
  [ -n "$appdata" ] || fail "Wine gave no APPDATA"
  workshop=$(winepath -u "$appdata" 2>/dev/null)/tavvik/workshop
else
  editor_exe=$work/tavvik-editor
  ln -s "$(readlink -f "$exe")" "$editor_exe"
  export XDG_DATA_HOME=$work/data
  unset APPDATA LOCALAPPDATA
  workshop=$XDG_DATA_HOME/tavvik/workshop
fi
rm -rf "$workshop"
mkdir -p "$workshop"
cp -r "$source_dir/workshop/creations" "$workshop/creations"

if [ $wine = 1 ]; then
  wine "$editor_exe" --editor-scale 1 >"$work/out" 2>"$work/err" &
else
  "$editor_exe" --editor-scale 1 >"$work/out" 2>"$work/err" &
fi
pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavvik editor$' | head -1) || true
[ -n "$win" ] || fail "no window named 'Tavvik editor'"
sleep 0.5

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
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the editor still runs after a close request"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" = 0 ] || fail "the editor ended with $rc after a close request, want 0"

mkdir -p "$out/workshop/exports" "$out/workshop/staging"
cp "$zip" "$out/workshop/exports/"
cp -r "$workshop/staging/my_pack" "$out/workshop/staging/"
cp "$source_dir/expected.txt" "$out/"
rm -rf "$workshop"
echo "export in the window: my_pack.zip written"
