#!/usr/bin/env bash
# Measures the running game: the share of one core it takes (user + system time over the interval) and
# its resident memory, at 30 and 60 frames per second, each on a fresh profile in a scratch data folder.
# Usage: scripts/measure_host.sh [--wine] [seconds]   (default 60 s; run from the repository)
#   --wine: the Windows build (build-win/tavvik.exe) under Wine instead of build/tavvik.
# Without a display it starts itself again inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0
[ "${1:-}" = --wine ] && { wine=1; shift; }
seconds=${1:-60}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" $([ $wine = 1 ] && echo --wine) "$seconds"
fi

data=$(mktemp -d /tmp/tavvik-measure.XXXXXX)
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$data"; }
trap cleanup EXIT
if [ $wine = 1 ]; then
  export WINEDEBUG=-all WINEPREFIX="$data/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  run() { wine build-win/tavvik.exe 2>/dev/null & pid=$!; }
  save() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/tavvik/save.nota 2>/dev/null | head -1; }
else
  run() { XDG_DATA_HOME="$data" ./build/tavvik 2>/dev/null & pid=$!; }
  save() { ls "$data/tavvik/save.nota" 2>/dev/null; }
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# A fresh profile is saved at start; the frame rate is then set in it.
run
for _ in $(seq 600); do [ -n "$(save)" ] && break; sleep 0.1; done
[ -n "$(save)" ] || { echo "measure_host: the game wrote no save" >&2; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

for fps in 30 60; do
  sed -i -E "s/fps: [0-9]+,/fps: $fps,/" "$(save)"
  run
  sleep 10  # start-up and assets settle
  t0=$(ticks "$pid"); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks "$pid"); s1=$(date +%s.%N)
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  awk -v f="$fps" -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss" -v hwm="$hwm" \
    'BEGIN { printf "%s fps: %.2f%% of one core over %.0f s, resident %.1f MB (peak %.1f MB)\n", f, 100 * t / hz / (s1 - s0), s1 - s0, rss / 1024, hwm / 1024 }'
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
done
