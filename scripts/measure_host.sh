#!/usr/bin/env bash
# Measures what the running game costs the user: the share of one core (user + system time over the
# interval) of the game (with the part of it spent in the kernel: its calls, such as the writes to the
# X server), of the X server that shows it and, under Wine, of wineserver and Wine's other processes,
# and the game's resident memory; at 30 and 60 frames per second, each on a fresh profile in
# a scratch data folder. The load average is printed with the figures: on a busy machine they say less.
# Usage: scripts/measure_host.sh [--wine] [--perf] [--floor] [seconds]   (default 60 s; from the repository)
#   --wine: the Windows build (build-win/tavvik.exe) under Wine instead of build/tavvik.
#   --perf: after each measured interval, the game's process is sampled by perf (cpu-clock) for as
#           long again and its time split by module: the game's own code against the libraries (and
#           Wine's DLLs) it calls. The sampling is not part of the measured interval. Under Wine the
#           .exe's code lies in anonymous memory, which perf names "[JIT] tid N": shown as tavvik.exe.
#   --floor: build/present_floor instead of the game: the same window shown at the same rates with next
#           to nothing drawn (one small block moved each frame), what showing the window costs alone.
# Without a display it starts itself again inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0 perf=0 floor=0
while :; do
  case "${1:-}" in
    --wine) wine=1; shift ;;
    --perf) perf=1; shift ;;
    --floor) floor=1; shift ;;
    *) break ;;
  esac
done
seconds=${1:-60}
[ $wine = 1 ] && [ $floor = 1 ] && { echo "measure_host: --floor measures the native build only" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" $([ $wine = 1 ] && echo --wine) \
    $([ $perf = 1 ] && echo --perf) $([ $floor = 1 ] && echo --floor) "$seconds"
fi

data=$(mktemp -d /tmp/tavvik-measure.XXXXXX)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ $wine = 1 ] && wineserver -k 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT
if [ $wine = 1 ]; then
  export WINEDEBUG=-all WINEPREFIX="$data/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p  # kept between the runs, so that each is measured with the same server
  run() { wine build-win/tavvik.exe 2>/dev/null & pid=$!; }
  save() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/tavvik/save.nota 2>/dev/null | head -1; }
elif [ $floor = 1 ]; then
  run() { ./build/present_floor "$fps" & pid=$!; }
else
  run() { XDG_DATA_HOME="$data" ./build/tavvik 2>/dev/null & pid=$!; }
  save() { ls "$data/tavvik/save.nota" 2>/dev/null; }
fi

# The X server of $DISPLAY: an X server process whose command line names the display.
xserver_pid() {
  local n=${DISPLAY#*:}
  n=":${n%%.*}"
  for p in /proc/[0-9]*; do
    local cmd
    { cmd=$(tr '\0' ' ' <"$p/cmdline"); } 2>/dev/null || continue
    case "$(basename "${cmd%% *}")" in Xvfb | Xorg | X | Xwayland) ;; *) continue ;; esac
    [[ " $cmd " == *" $n "* ]] && { echo "${p#/proc/}"; return; }
  done
}
# The processes of this Wine prefix, wineserver first, without the game.
wine_pids() {
  for p in /proc/[0-9]*; do
    local q=${p#/proc/}
    [ "$q" = "$pid" ] && continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) echo "S $q" ;; *) echo "O $q" ;; esac
  done | sort | awk '{ print $2 }'
}
# Clock ticks of user + system time of processes (0 for those gone).
ticks() {
  local sum=0
  for q in "$@"; do
    local t
    t=$(awk '{ print $14 + $15 }' "/proc/$q/stat" 2>/dev/null) || t=0
    sum=$((sum + t))
  done
  echo "$sum"
}
# Clock ticks of system time alone (the kernel's work for the process).
system_ticks() {
  awk '{ print $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
hz=$(getconf CLK_TCK)
xs=$(xserver_pid || true)
[ -n "$xs" ] || echo "measure_host: the X server of $DISPLAY was not found; its share is left out" >&2
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# A fresh profile is saved at start; the frame rate is then set in it.
if [ $floor = 0 ]; then
  run
  for _ in $(seq 600); do [ -n "$(save)" ] && break; sleep 0.1; done
  [ -n "$(save)" ] || { echo "measure_host: the game wrote no save" >&2; exit 1; }
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
fi

for fps in 30 60; do
  # (The server starts afresh once its last client has gone: the floor's next run waits for it.)
  if [ $floor = 1 ]; then sleep 2; else sed -i -E "s/fps: [0-9]+,/fps: $fps,/" "$(save)"; fi
  run
  sleep 10  # start-up and assets settle
  ws=() others=()
  if [ $wine = 1 ]; then
    for q in $(wine_pids); do
      case "$(cat "/proc/$q/comm" 2>/dev/null)" in wineserver*) ws+=("$q") ;; *) others+=("$q") ;; esac
    done
  fi
  k0=$(system_ticks "$pid")
  g0=$(ticks "$pid"); x0=$(ticks $xs); w0=$(ticks "${ws[@]}"); o0=$(ticks "${others[@]}"); s0=$(date +%s.%N)
  sleep "$seconds"
  k1=$(system_ticks "$pid")
  g1=$(ticks "$pid"); x1=$(ticks $xs); w1=$(ticks "${ws[@]}"); o1=$(ticks "${others[@]}"); s1=$(date +%s.%N)
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  awk -v f="$fps" -v g="$((g1 - g0))" -v k="$((k1 - k0))" -v x="$((x1 - x0))" -v w="$((w1 - w0))" -v o="$((o1 - o0))" -v hz="$hz" \
    -v s0="$s0" -v s1="$s1" -v rss="$rss" -v hwm="$hwm" -v wine="$wine" -v xs="$xs" -v who="$([ $floor = 1 ] && echo "window alone" || echo game)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
    function share(t) { return 100 * t / hz / (s1 - s0) }
    BEGIN {
      line = sprintf("%s fps over %.0f s: %s %.2f%% of one core (in the kernel %.2f%%)", f, s1 - s0, who, share(g), share(k))
      total = g
      if (xs != "") { line = line sprintf(", X server %.2f%%", share(x)); total += x }
      if (wine == 1) { line = line sprintf(", wineserver %.2f%%, other Wine processes %.2f%%", share(w), share(o)); total += w + o }
      line = line sprintf(", together %.2f%%; resident %.1f MB (peak %.1f MB); load average %s", share(total), rss / 1024, hwm / 1024, load)
      print line
    }'
  if [ $perf = 1 ]; then
    perf record -q -e cpu-clock -F 1000 -p "$pid" -o "$data/perf.data" -- sleep "$seconds" >/dev/null 2>&1
    echo "  the $([ $floor = 1 ] && echo "window's" || echo "game's") own time by module (perf, cpu-clock, $seconds s):"
    perf report -q -i "$data/perf.data" --sort dso --stdio 2>/dev/null | awk 'NF && $1 ~ /%$/ { sub(/\[JIT\] tid [0-9]+/, "tavvik.exe"); print "    " $0 }' | head -12
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
done
