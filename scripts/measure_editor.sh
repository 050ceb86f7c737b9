#!/usr/bin/env bash
# Measures the running editor: the share of one core it takes (user + system time over the interval),
# first idle on the characters tab, then while a stroke is drawn back and forth on the atlas the whole
# time; developer mode on the shipped assets, window at scale 2.
# Usage: scripts/measure_editor.sh [seconds]   (default 30 s each; run from the repository; native build)
# Without a display it starts itself again inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$seconds"
fi

pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; true; }
trap cleanup EXIT
./build/tavvik --editor --editor-scale 2 2>/dev/null &
pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavvik editor$' | head -1)
sleep 2

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
share() { awk -v d="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f%%", 100 * d / hz / s }'; }

xdotool mousemove --window "$win" 1000 600  # over the preview, away from every widget
t0=$(ticks "$pid")
sleep "$seconds"
t1=$(ticks "$pid")
echo "idle:    $(share $((t1 - t0))) of one core over ${seconds} s"

# Drawing: the left button held over the atlas, the mouse going back and forth.
xdotool mousemove --window "$win" 100 200 mousedown 1
t0=$(ticks "$pid")
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  for x in $(seq 100 20 600) $(seq 600 -20 100); do xdotool mousemove --window "$win" "$x" 200; sleep 0.01; done
done
t1=$(ticks "$pid")
xdotool mouseup 1
echo "drawing: $(share $((t1 - t0))) of one core over ${seconds} s"
