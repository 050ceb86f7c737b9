#!/usr/bin/env bash
# Measures what the running editor costs the user: the share of one core (user + system time over the
# interval) of the editor and of the X server that shows it, with the load average beside each figure,
# in four scenes at window scale 2:
#   packages: workshop mode on a fresh work folder, the Packages tab shown, the mouse off the window;
#   chars:    the same editor on its characters tab, no character open, the mouse off the window;
#   preview:  developer mode on the shipped assets, the characters tab idle with its preview playing;
#   pencil:   the same editor while a stroke is drawn back and forth on the atlas the whole time.
# The first two measure an editor left alone, which should cost next to nothing; the last two an editor
# at work. The pencil is moved by one xdotool process for the whole stroke, reading its moves from a
# script file, at a steady 100 moves a second: what the X server is charged is the editor's part, not
# that of a program started (and connected to the server) per move.
# Usage: scripts/measure_editor.sh [--perf] [--bin PROGRAM] [seconds]   (default 30 s a scene; run from
# the repository)
#   --perf: after each measured interval the editor is sampled by perf (cpu-clock) for as long again and
#           its busiest functions are listed; the sampling is not part of the measured interval.
#   --bin:  the program to measure (default build/tavvik), say a copy of an older build beside it.
# Without a display it starts itself again inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
perf=0 bin=./build/tavvik
while :; do
  case "${1:-}" in
    --perf) perf=1; shift ;;
    --bin) bin=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-30}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" $([ $perf = 1 ] && echo --perf) --bin "$bin" "$seconds"
fi

data=$(mktemp -d /tmp/tavvik-measure-editor.XXXXXX)
pid=
stop() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  pid=
}
cleanup() { stop; rm -rf "$data"; }
trap cleanup EXIT

# The X server that serves $DISPLAY: an Xvfb, Xorg or Xwayland process with the display on its command line.
display=":${DISPLAY#*:}"
display=${display%%.*}
xs=
for p in $(pgrep -x 'Xvfb|Xorg|Xwayland' || true); do
  if tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | grep -qx -- "$display"; then xs=$p; break; fi
done
[ -n "$xs" ] || echo "measure_editor: the X server of $DISPLAY was not found; its share is left out" >&2

hz=$(getconf CLK_TCK)
cpu() { [ -n "$1" ] && [ -r "/proc/$1/stat" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }

# Opens the editor (arguments: the program's options) and waits until its window shows.
open_editor() {
  XDG_DATA_HOME="$data" "$bin" --editor --editor-scale 2 "$@" 2>/dev/null &
  pid=$!
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavvik editor$' | head -1)
  sleep 3  # start-up settles
}

# Runs the command given (a sleep, or a scene's input) and prints the scene's shares over its time.
measure() {
  local name=$1
  shift
  local e0 x0 t0 e1 x1 t1
  e0=$(cpu "$pid"); x0=$(cpu "$xs"); t0=$(date +%s.%N)
  "$@"
  e1=$(cpu "$pid"); x1=$(cpu "$xs"); t1=$(date +%s.%N)
  awk -v n="$name" -v e=$((e1 - e0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v xs="$xs" \
    -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
    function share(t) { return 100 * t / hz / (t1 - t0) }
    BEGIN {
      line = sprintf("%-8s over %.0f s: editor %.2f%% of one core", n, t1 - t0, share(e))
      if (xs != "") line = line sprintf(", X server %.2f%%, together %.2f%%", share(x), share(e + x))
      print line "; load average " load
    }'
  if [ $perf = 1 ]; then
    perf record -q -e cpu-clock -F 1000 -p "$pid" -o "$data/perf.data" >/dev/null 2>&1 &
    local sampler=$!
    "$@"
    kill -INT "$sampler"
    wait "$sampler" || true
    echo "  the editor's busiest functions (perf, cpu-clock, self time):"
    perf report -q -i "$data/perf.data" --no-children --sort symbol -g none --stdio 2>/dev/null |
      awk 'NF && $1 ~ /%$/ && n++ < 12 { $NF = ""; sub(/ +-? *$/, ""); print "    " $0 }' || true
  fi
}

# The left button held over the atlas, the mouse going back and forth, for the scene's time: one xdotool
# reads the whole stroke from a script file, a command a line, and keeps its own pace (its "sleep"
# command), so that no other program starts while the stroke is drawn.
stroke_moves() {
  local rounds=$(((seconds * 100 + 50) / 51))  # a round: 51 moves 10 ms apart
  echo "mousemove --window $win 100 200"
  echo "mousedown 1"
  for ((r = 0; r < rounds; r++)); do
    for x in $(seq 100 20 600) $(seq 600 -20 100); do echo "mousemove --window $win $x 200 sleep 0.01"; done
  done
  echo "mouseup 1"
}
stroke() { stroke_moves >"$data/stroke.xdo"; xdotool "$data/stroke.xdo"; }

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

open_editor --workshop
xdotool mousemove --window "$win" 710 14 click 1  # the fourth tab button: Packages
sleep 1
xdotool mousemove 1900 1180  # off the window
measure packages sleep "$seconds"
xdotool mousemove --window "$win" 280 14 click 1  # the first tab button: characters (canvas x 104 to 174)
sleep 1
xdotool mousemove 1900 1180
measure chars sleep "$seconds"
stop

open_editor
xdotool mousemove --window "$win" 1000 600  # over the preview, away from every widget
measure preview sleep "$seconds"
measure pencil stroke
stop
