#!/usr/bin/env bash
# Instructions per world step of each world-step benchmark, counted by callgrind: a figure that does not
# move with the machine's load (the steps/s of bench/world_step_bench.cpp do). World::step's inclusive
# count over its calls; first-call set-up inside the step is spread over the steps of the run.
# Usage: scripts/step_instructions.sh [build dir]   (needs valgrind; about a minute per world)
set -euo pipefail
bench="${1:-build}/tavvik_bench"
out="$(mktemp -d /tmp/step_ir.XXXXXX)"
trap 'rm -rf "$out"' EXIT
for f in StepFreshWorld StepMidStageRain StepStage200Armed; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$f" "$bench" --benchmark_filter="^$f\$" \
    --benchmark_min_time=3 >/dev/null 2>&1
  calls=$(callgrind_annotate --tree=caller "$out/$f" 2>/dev/null | grep -B3 "\*  .*world::World::step() \[" |
    grep "< .*step_rounds" | head -1 | grep -o "([0-9,]*x)" | tr -d '(),x')
  ir=$(callgrind_annotate --inclusive=yes "$out/$f" 2>/dev/null | grep "world::World::step() \[" | head -1 |
    awk '{gsub(",","",$1); print $1}')
  echo "$f: $calls steps, $((ir / calls)) instructions per step"
done
