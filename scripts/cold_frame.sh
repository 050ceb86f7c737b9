#!/usr/bin/env bash
# What one cold game frame fetches from memory, counted by callgrind's cache simulator over the
# GameFrameFreshAt30AfterEviction benchmark (bench/view_bench.cpp: two world steps, the window frame and
# its conversion, each after the caches were emptied): per frame, the instructions, the first-level
# misses, the lines of code and of data read from memory and the lines written to it, and an estimate
# of the cycles (instructions + 10 per first-level miss + 100 per memory line); then the same for the
# part of it that is the two world steps. Unlike the benchmark's times, the figures do not move with
# the machine's load: compare two builds with them.
# Usage: scripts/cold_frame.sh [build dir]   (needs valgrind; about half a minute)
set -euo pipefail
bench="${1:-build}/tavvik_bench"
out="$(mktemp -d /tmp/cold_frame.XXXXXX)"
trap 'rm -rf "$out"' EXIT
# The simulator counts only while it collects: the emptying is collected too, in a function of its own,
# and left out of the figures. The last level is 32 MiB, this machine's.
valgrind --tool=callgrind --cache-sim=yes --LL=33554432,16,64 --callgrind-out-file="$out/cg" \
  --toggle-collect='*cold_game_frame*' --toggle-collect='*evict_caches*' "$bench" \
  --benchmark_filter='^GameFrameFreshAt30AfterEviction' >/dev/null 2>&1
(cd "$out" && callgrind_annotate --inclusive=yes --tree=caller --threshold=100 --show=Ir,I1mr,D1mr,D1mw,ILmr,DLmr,DLmw cg \
  >inclusive 2>/dev/null)
calls=$(grep -B3 "\*  .*cold_game_frame" "$out/inclusive" | grep -o "([0-9,]*x)" | tr -d '(),x' | sed -n 1p || true)
[ -n "$calls" ] || { echo "cold_frame: no cold frames in the profile (is $bench built, with the benchmark?)" >&2; exit 1; }
# The seven counts of a function's inclusive line, in the order shown, and what they come to per frame.
per_frame() {
  local line ir i1 d1r d1w il dlr dlw
  line=$(grep "\*  .*$2" "$out/inclusive" | sed -n 1p || true)
  [ -n "$line" ] || { echo "$1: not found in the profile (no function named $2)"; return; }
  # (a count of 0 is shown as "0" or "." without a share)
  read -r ir i1 d1r d1w il dlr dlw <<<"$(echo "$line" | sed -E 's/\( *[0-9.]+%\)//g' | tr -d ',' | awk '{
    for (i = 1; i <= 7; ++i) printf "%s ", ($i == "." ? 0 : $i) }')"
  awk -v what="$1" -v n="$calls" -v ir="$ir" -v l1="$((i1 + d1r + d1w))" -v il="$il" -v dlr="$dlr" -v dlw="$dlw" 'BEGIN {
    printf "%s: %.0f instructions, %.0f first-level misses, memory lines: %.0f code, %.0f data read, %.0f written; estimate %.0f cycles\n",
      what, ir / n, l1 / n, il / n, dlr / n, dlw / n, (ir + 10 * l1 + 100 * (il + dlr + dlw)) / n
  }'
}
per_frame "$calls cold frames; per frame" "cold_game_frame"
per_frame "  of which the world steps" "world::World::step() \["
