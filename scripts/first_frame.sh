#!/usr/bin/env bash
# Measures the time from the program's start to its first presented frame: each run starts the game on
# a fresh profile in a scratch data folder with TAVVIK_FIRST_FRAME set, which makes it log the
# wall-clock time of its first present and quit; the time is taken against the moment just before the
# program was started. Prints each run and the median.
# Usage: scripts/first_frame.sh [--wine] [runs]   (default 7 runs; run from the repository)
#   --wine: the Windows build (build-win/tavvik.exe) under Wine instead of build/tavvik (Wine's own
#           start-up counts too).
# Without a display it starts itself again inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0
[ "${1:-}" = --wine ] && { wine=1; shift; }
runs=${1:-7}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" $([ $wine = 1 ] && echo --wine) "$runs"
fi

data=$(mktemp -d /tmp/tavvik-first.XXXXXX)
trap 'rm -rf "$data"' EXIT
if [ $wine = 1 ]; then
  export WINEDEBUG=-all WINEPREFIX="$data/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -p  # keep the server up between runs, as on a desktop where Wine already runs
fi

times=()
for i in $(seq "$runs"); do
  rm -rf "$data/xdg" && mkdir -p "$data/xdg"
  [ $wine = 1 ] && rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/tavvik
  t0=$(date +%s%6N)
  if [ $wine = 1 ]; then
    line=$(TAVVIK_FIRST_FRAME=1 wine build-win/tavvik.exe 2>&1 >/dev/null | grep "first frame presented" || true)
  else
    line=$(TAVVIK_FIRST_FRAME=1 XDG_DATA_HOME="$data/xdg" ./build/tavvik 2>&1 >/dev/null | grep "first frame presented" || true)
  fi
  [ -n "$line" ] || { echo "first_frame: run $i presented no frame" >&2; exit 1; }
  t1=$(echo "$line" | awk '{ print $5 }')
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
  echo "run $i: first frame $ms ms after start"
  times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median: %.1f ms over %d runs\n", v[int((NR + 1) / 2)], NR }'
[ $wine = 1 ] && wineserver -k || true
