#!/usr/bin/env bash
# Measures what the running game costs the user: the share of one core of the game (with the part of it
# spent in the kernel: its calls, such as the writes to the X server), of the X server that shows it and,
# under Wine, of wineserver and Wine's other processes, the bytes the game writes to the X server per
# frame, and the game's resident memory; at 30 and 60 frames per second, each on a fresh profile in a
# scratch data folder, with no window manager and then under openbox, and beside each the floor: what
# showing the window costs alone (build/present_floor: the same window at the same rate with next to
# nothing drawn, one small block moved each frame). The load average is printed with every figure: on a
# busy machine the shares say less (the bytes do not move with the load).
#
# Usage: scripts/measure_host.sh [--wine] [--perf] [--floor] [--bin DIR] [seconds]   (from the repository)
#   seconds: how long each run is measured, at least (default 60); a run goes on, up to four times as
#            long, until it has measured each phase of the game over at least 3 intervals.
#   --bin DIR: the programs of another build folder (tavvik and present_floor), e.g. to compare builds.
#   --wine: the Windows build (build-win/tavvik.exe) under Wine instead of the native game, without the
#           phases and the bytes (see below) and without the floor.
#   --perf: after each measured run, the game's process is sampled by perf (cpu-clock) for as long again
#           and its time split by module: the game's own code against the libraries (and Wine's DLLs) it
#           calls. The sampling is not part of the measured run. Under Wine the .exe's code lies in
#           anonymous memory, which perf names "[JIT] tid N": shown as tavvik.exe.
#   --floor: the floor alone.
# Without a display it starts itself again inside xvfb-run. Needs openbox, perf, strace and gdb
# (Debian packages of those names; `linux-perf` for perf).
#
# How each figure is taken:
#   - A share of a core: the scheduler's run time of every thread of the process over the interval
#     (/proc/PID/task/*/schedstat, nanoseconds), over the interval's wall time.
#   - The kernel's part of the game's time: perf samples of the game's own running time (cpu-clock at
#     1 kHz of its run time, over the measured run), the share of them taken in the kernel. Not the
#     system time of /proc/PID/stat: under the kernel's tick accounting (CONFIG_TICK_CPU_ACCOUNTING) the
#     split of user and system time is no measurement but a sample at each scheduler tick (250 a second
#     here), and the game runs in short bursts that each timer wake-up starts at the same point of its
#     turn, so the ticks fall into the same part of it again and again: runs of one build read anywhere
#     from 0.07% of a core to 40% of the game's time that way, while perf put about a fifth of the
#     game's samples in the kernel.
#   - Busy fights and quiet stretches: the game's fight phase (world::FightPhase of the World that
#     run_host owns), read from the game's memory without stopping it (/proc/PID/mem, at the address gdb
#     finds once in the debug information, before the measured run); every 100 ms, and an interval of 2 s
#     counts for a phase when every reading in it found that phase: "fighting" (Fighting) is busy, every
#     other phase (won, lost, cleared, defeated, restarting: the pauses between fights) quiet. Intervals
#     in which the phase changed are left out.
#   - Bytes to the X server per frame: after the measured run, the game's writes (write, writev,
#     sendmsg, of every thread) are traced with strace for a third as long (at least 5 s) and those on
#     its connections to the X server are kept (a connection is one whose peer socket the X server holds).
#     The writes of a frame come within a few milliseconds of one another (the frame is sent with one
#     flush), so writes less than a third of a frame period apart are taken as one frame's; the median
#     of those sums is printed, by phase, with the frames counted: each frame counts for the phase read
#     last before it (every 100 ms, as above; not by whole intervals, since the stretch is short and
#     the phase turns within it). strace slows the game's calls; the bytes, which are what the game asks
#     of the server, do not change with that.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=0 perf=0 floor_only=0 bin=build
while :; do
  case "${1:-}" in
    --wine) wine=1; shift ;;
    --perf) perf=1; shift ;;
    --floor) floor_only=1; shift ;;
    --bin) bin=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-60}
[ $wine = 1 ] && [ $floor_only = 1 ] && { echo "measure_host: --floor measures the native build only" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" $([ $wine = 1 ] && echo --wine) \
    $([ $perf = 1 ] && echo --perf) $([ $floor_only = 1 ] && echo --floor) --bin "$bin" "$seconds"
fi
for tool in openbox perf strace gdb python3; do
  command -v "$tool" >/dev/null || { echo "measure_host: $tool is missing" >&2; exit 1; }
done

data=$(mktemp -d /tmp/tavvik-measure.XXXXXX)
pid= wm=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ $wine = 1 ] && wineserver -k 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT
if [ $wine = 1 ]; then
  export WINEDEBUG=-all WINEPREFIX="$data/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p  # kept between the runs, so that each is measured with the same server
  run_game() { wine build-win/tavvik.exe 2>/dev/null & pid=$!; }
  save() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/tavvik/save.nota 2>/dev/null | head -1; }
else
  run_game() { XDG_DATA_HOME="$data" "$bin/tavvik" 2>/dev/null & pid=$!; }
  save() { ls "$data/tavvik/save.nota" 2>/dev/null; }
fi
run_floor() { "$bin/present_floor" "$fps" & pid=$!; }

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
# The address of the game's fight phase (see the header), or nothing when gdb cannot tell it.
phase_address() {
  gdb -p "$pid" -batch -ex 'thread 1' -ex 'frame function arena_host::run_host' \
    -ex 'printf "phase at %lu\n", (unsigned long)&w.phase' 2>/dev/null | awk '/^phase at / { print $3 }'
}
# openbox beside the game from now on, once it has taken up its work (it publishes its check window).
start_wm() {
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  sleep 1
}
stop_wm() {
  [ -n "$wm" ] || return 0
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null || true; wm=
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

cat >"$data/measure.py" <<'PY'
# The sampling and the report of measure_host.sh (see its header).
import bisect, os, re, statistics, subprocess, sys, time

INTERVAL, READING = 2.0, 0.1
PHASES = ["fighting", "won", "lost", "cleared", "defeated", "restarting"]

def run_ns(pids):
    """Run time in ns of every thread of the processes (0 for those gone)."""
    total = 0
    for p in pids:
        try:
            for t in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{t}/schedstat") as f:
                    total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass
    return total

def sample(out, pid, address, seconds, groups):
    """Intervals of INTERVAL s, each a line: start and end (monotonic and real time), its phase class
    (busy, quiet, changing; all without an address), then the run time of each group of processes."""
    groups = [g.split(",") if g else [] for g in groups]
    mem = os.open(f"/proc/{pid}/mem", os.O_RDONLY) if address else None  # read unbuffered: each time anew
    def phase():
        return os.pread(mem, 1, address)[0]
    counts = {"busy": 0, "quiet": 0}
    start = time.monotonic()
    with open(out, "w") as f:
        while True:
            t0, r0 = time.monotonic(), time.time()
            n0 = [run_ns(g) for g in groups]
            seen = set()
            while time.monotonic() - t0 < INTERVAL:
                if mem is not None:
                    seen.add(phase())
                time.sleep(READING)
            if mem is not None:
                seen.add(phase())
            t1, r1 = time.monotonic(), time.time()
            n1 = [run_ns(g) for g in groups]
            kind = "all" if mem is None else ("changing" if len(seen) != 1 else ("busy" if 0 in seen else "quiet"))
            if kind in counts:
                counts[kind] += 1
            f.write(" ".join(map(str, [t0, t1, r0, r1, kind, *[b - a for a, b in zip(n0, n1)]])) + "\n")
            f.flush()
            elapsed = time.monotonic() - start
            enough = mem is None or min(counts.values()) >= 3
            if (elapsed >= seconds and enough) or elapsed >= 4 * seconds:
                break

def readings(out, pid, address):
    """The fight phase every READING s, each a line: the real time and the phase class; until stopped."""
    mem = os.open(f"/proc/{pid}/mem", os.O_RDONLY)
    with open(out, "w") as f:
        while True:
            f.write(f"{time.time()} {'busy' if os.pread(mem, 1, address)[0] == 0 else 'quiet'}\n")
            f.flush()
            time.sleep(READING)

def phase_before(marks, t):
    """The phase class of the last reading at or before the real time t (marks sorted by time)."""
    i = bisect.bisect_right([m[0] for m in marks], t) if marks else 0
    return marks[i - 1][1] if i > 0 else None

def intervals(path):
    out = []
    for line in open(path):
        v = line.split()
        out.append((float(v[0]), float(v[1]), float(v[2]), float(v[3]), v[4], [int(x) for x in v[5:]]))
    return out

def kind_at(spans, t, real=False):
    for s in spans:
        a, b = (s[2], s[3]) if real else (s[0], s[1])
        if a <= t < b:
            return s[4]
    return None

def kernel_shares(perf_data, spans):
    """Per phase class, the share of the game's perf samples taken in the kernel."""
    if not os.path.exists(perf_data):
        return {}
    text = subprocess.run(["perf", "script", "-i", perf_data, "-F", "time,ip"], capture_output=True, text=True).stdout
    n, k = {}, {}
    for line in text.splitlines():
        v = line.split()
        if len(v) < 2:
            continue
        kind = kind_at(spans, float(v[0].rstrip(":")))
        if kind is None:
            continue
        n[kind] = n.get(kind, 0) + 1
        k[kind] = k.get(kind, 0) + (int(v[1], 16) >= 0xffff800000000000)
    return {kind: (k[kind] / n[kind], n[kind]) for kind in n}

def frame_bytes(trace, xserver, marks, fps):
    """Per phase class, the bytes the game wrote to the X server in each frame."""
    inodes = set()
    for fd in os.listdir(f"/proc/{xserver}/fd"):
        try:
            m = re.match(r"socket:\[(\d+)\]", os.readlink(f"/proc/{xserver}/fd/{fd}"))
        except OSError:
            continue
        if m:
            inodes.add(m.group(1))
    writes = []
    pattern = re.compile(r"^\d+\s+([\d.]+)\s+(?:write|writev|sendmsg)\(\d+<UNIX-STREAM:\[\d+->(\d+)\]>.*=\s+(\d+)")
    for line in open(trace, errors="replace"):
        m = pattern.match(line)
        if m and m.group(2) in inodes:
            writes.append((float(m.group(1)), int(m.group(3))))
    gap = 1.0 / fps / 3
    frames, last = [], None
    for t, size in writes:
        if last is None or t - last > gap:
            frames.append([t, 0])
        frames[-1][1] += size
        last = t
    out = {}
    for t, size in frames:
        kind = phase_before(marks, t) if marks is not None else "all"
        if kind is not None:
            out.setdefault(kind, []).append(size)
    return out

def report(fps, who, spans_path, perf_data, trace, xserver, rss, hwm, load, labels):
    spans = intervals(spans_path)
    shares = kernel_shares(perf_data, spans)
    marks = None
    if trace and os.path.exists(trace + ".phases"):
        marks = [(float(a), b) for a, b in (line.split() for line in open(trace + ".phases"))]
    frames = frame_bytes(trace, xserver, marks, int(fps)) if trace else {}
    names = {"busy": "busy fights", "quiet": "quiet stretches", "all": "over the run"}
    split = any(s[4] != "all" for s in spans)
    for kind in ["busy", "quiet"] if split else ["all"]:
        chosen = [s for s in spans if s[4] == kind]
        if not chosen and split:
            print(f"{fps} fps, {who}, {names[kind]}: no interval of 2 s in that phase; load average {load}")
            continue
        if not chosen:
            continue
        wall = sum(s[1] - s[0] for s in chosen)
        ns = [sum(s[5][i] for s in chosen) for i in range(len(labels))]
        share = lambda x: 100 * x / 1e9 / wall
        parts = [f"{labels[0]} {share(ns[0]):.2f}% of one core"]
        if kind in shares:
            part, count = shares[kind]
            parts[0] += f" (in the kernel {share(ns[0]) * part:.2f}%, {100 * part:.0f}% of its {count} perf samples)"
        parts += [f"{labels[i]} {share(ns[i]):.2f}%" for i in range(1, len(labels))]
        line = f"{fps} fps, {who}, {names[kind]} ({len(chosen)} intervals, {wall:.0f} s): " + ", ".join(parts)
        line += f", together {share(sum(ns)):.2f}%"
        if kind in frames:
            sizes = frames[kind]
            line += f"; to the X server {statistics.median(sizes):.0f} bytes a frame (median of {len(sizes)} frames)"
        elif trace:
            line += "; to the X server: no frame traced in that phase"
        if rss:
            line += f"; resident {int(rss) / 1024:.1f} MB (peak {int(hwm) / 1024:.1f} MB)"
        print(line + f"; load average {load}")

if __name__ == "__main__":
    if sys.argv[1] == "readings":
        readings(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "sample":
        sample(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if sys.argv[4] else 0, float(sys.argv[5]), sys.argv[6:])
    else:
        a = sys.argv[2:]
        report(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9].split(","))
PY

xs=$(xserver_pid || true)
[ -n "$xs" ] || echo "measure_host: the X server of $DISPLAY was not found; its share is left out" >&2
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# A fresh profile is saved at start and kept; each run starts from a copy of it with its frame rate.
if [ $floor_only = 0 ]; then
  run_game
  for _ in $(seq 600); do [ -n "$(save)" ] && break; sleep 0.1; done
  [ -n "$(save)" ] || { echo "measure_host: the game wrote no save" >&2; exit 1; }
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  cp "$(save)" "$data/fresh.nota"
fi

# One measured run of what `run_$1` starts (game or floor), at $fps, with the window manager named $2.
measure() {
  local what=$1 who=$2
  if [ "$what" = game ]; then
    cp "$data/fresh.nota" "$(save)"
    sed -i -E "s/fps: [0-9]+,/fps: $fps,/" "$(save)"
  else
    sleep 2  # the server starts afresh once its last client has gone
  fi
  "run_$what"
  sleep 10  # start-up and assets settle
  local groups=("$pid" "${xs:-}") labels=("$([ "$what" = floor ] && echo "window alone" || echo game)" "X server") address=
  if [ $wine = 1 ]; then
    local ws="" others=""
    for q in $(wine_pids); do
      case "$(cat "/proc/$q/comm" 2>/dev/null)" in wineserver*) ws+="${ws:+,}$q" ;; *) others+="${others:+,}$q" ;; esac
    done
    groups+=("$ws" "$others") labels+=("wineserver" "other Wine processes")
  elif [ "$what" = game ]; then
    address=$(phase_address || true)
    [ -n "$address" ] || echo "measure_host: gdb found no fight phase in $bin/tavvik: the run is not split by phase" >&2
  fi
  perf record -q -k CLOCK_MONOTONIC -e cpu-clock -F 1000 -p "$pid" -o "$data/kernel.data" >/dev/null 2>&1 &
  local sampler=$!
  python3 "$data/measure.py" sample "$data/spans" "$pid" "$address" "$seconds" "${groups[@]}"
  kill -INT "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null || true
  local rss hwm trace=
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  if [ $wine = 0 ] && [ -n "$xs" ]; then
    trace="$data/writes"
    local stretch
    stretch=$(awk -v s="$seconds" 'BEGIN { t = s / 3; print t < 5 ? 5 : t }')
    strace -f -qq -ttt -yy -e trace=write,writev,sendmsg -e signal=none -p "$pid" -o "$trace" &
    local tracer=$!
    local phases=
    if [ -n "$address" ]; then
      python3 "$data/measure.py" readings "$trace.phases" "$pid" "$address" &  # until stopped
      phases=$!
    fi
    sleep "$stretch"
    [ -n "$phases" ] && { kill "$phases" 2>/dev/null; wait "$phases" 2>/dev/null || true; }
    kill -INT "$tracer" 2>/dev/null; wait "$tracer" 2>/dev/null || true
  fi
  local IFS=,
  python3 "$data/measure.py" report "$fps" "$who" "$data/spans" "$data/kernel.data" "$trace" "$xs" "$rss" "$hwm" \
    "$(cut -d' ' -f1-3 /proc/loadavg)" "${labels[*]}"
  unset IFS
  if [ $perf = 1 ]; then
    perf record -q -e cpu-clock -F 1000 -p "$pid" -o "$data/perf.data" -- sleep "$seconds" >/dev/null 2>&1
    echo "  the $([ "$what" = floor ] && echo "window's" || echo "game's") own time by module (perf, cpu-clock, $seconds s):"
    perf report -q -i "$data/perf.data" --sort dso --stdio 2>/dev/null | awk 'NF && $1 ~ /%$/ { sub(/\[JIT\] tid [0-9]+/, "tavvik.exe"); print "    " $0 }' | head -12
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  rm -f "$data/spans" "$data/kernel.data" "$data/writes" "$data/writes.phases"
}

for manager in none openbox; do
  [ $manager = openbox ] && start_wm
  for fps in 30 60; do
    label=$([ $manager = openbox ] && echo "under openbox" || echo "no window manager")
    [ $floor_only = 0 ] && measure game "$label"
    [ $wine = 0 ] && measure floor "$label"
  done
  stop_wm
done
