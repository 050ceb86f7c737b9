# Sourced by the tests that drive the editor in its real window (X11 on Xvfb natively, the Windows
# window under Wine) with xdotool. Before sourcing, the script sets `exe` (the tavvik program; ending in
# .exe runs under wine) and `work_name` (the scratch folder's prefix), and defines `fail`.
# Gives: $wine, $py, $work (removed on exit, with the program still running killed), $here (the folder of
# the window helpers), $editor_exe (the program under the editor's own name), $workshop (fresh, empty:
# beside the save natively, under %APPDATA% under Wine), `start_editor PROGRAM ARGS...` (sets $pid,
# $win, $wx, $wy) and `ended` (waits up to 10 s; sets $rc, "still running" when it runs on).

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$src/tests/app/platform
wine=0
[[ $exe == *.exe ]] && wine=1

# The system's Python (a shim in front of another one may take seconds to start).
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3

work=$(mktemp -d "/tmp/$work_name.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export LC_ALL=C.UTF-8 LANG=C.UTF-8  # English editor texts
unset TAVVIK_ASSETS
if [ $wine = 1 ]; then
  editor_exe=$work/tavvik-editor.exe
  cp "$exe" "$editor_exe"
  appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
  [ -n "$appdata" ] || { echo "FAIL: Wine gave no APPDATA" >&2; exit 1; }
  workshop=$(winepath -u "$appdata" 2>/dev/null)/tavvik/workshop
else
  editor_exe=$work/tavvik-editor
  ln -s "$(readlink -f "$exe")" "$editor_exe"
  export XDG_DATA_HOME=$work/data
  unset APPDATA LOCALAPPDATA
  workshop=$XDG_DATA_HOME/tavvik/workshop
fi
rm -rf "$workshop"

# Starts the program in the background ($@: its arguments after the executable) and finds its window.
start_editor() {
  local program=$1
  shift
  if [ $wine = 1 ]; then
    wine "$program" "$@" >"$work/out" 2>"$work/err" &
  else
    "$program" "$@" >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  # Under Wine on a busy machine the first window of a program can take well over half a minute.
  win=$(timeout 90 xdotool search --sync --onlyvisible --name '^Tavvik editor$' | head -1) || true
  [ -n "$win" ] || { echo "FAIL: no window named 'Tavvik editor'" >&2; cat "$work/err" >&2; exit 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y, WIDTH, HEIGHT
  wx=$X
  wy=$Y
}

# Waits up to 10 s for the program to end; sets rc to its exit code ("still running" when it runs on).
ended() {
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then rc="still running"; return; fi
  rc=0
  wait "$pid" || rc=$?
  pid=
}
