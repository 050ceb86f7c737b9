#!/usr/bin/env bash
# Instructions per world step of each world-step benchmark, counted by callgrind: a figure that does not
# move with the machine's load (the steps/s of bench/world_step_bench.cpp do). World::step's inclusive
# count over its calls; first-call set-up inside the step is spread over the steps of the run.
# Usage: scripts/step_instructions.sh [build dir]   (needs valgrind; about a minute per world;
# STEP_MIN_TIME=seconds of benchmark time, 3 by default)
set -euo pipefail
bench="${1:-build}/tavvik_bench"
out="$(mktemp -d /tmp/step_ir.XXXXXX)"
trap 'rm -rf "$out"' EXIT
for f in ${STEP_WORLDS:-StepFreshWorld StepMidStageRain StepStage200Armed}; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$f" "$bench" --benchmark_filter="^$f\$" \
    --benchmark_min_time="${STEP_MIN_TIME:-3}" >/dev/null 2>&1
  # (from a directory outside the source tree: inside it the annotation drops the callers)
  (cd "$out" && callgrind_annotate --tree=caller "$f" >callers 2>/dev/null)
  (cd "$out" && callgrind_annotate --inclusive=yes "$f" >inclusive 2>/dev/null)
  calls=$(grep -B3 "\*  .*world::World::step() \[" "$out/callers" | grep "< .*step_rounds" | grep -o "([0-9,]*x)" |
    tr -d '(),x' | sed -n 1p)
  ir=$(grep "world::World::step() \[" "$out/inclusive" | sed -n 1p | awk '{gsub(",","",$1); print $1}')
  echo "$f: $calls steps, $((ir / calls)) instructions per step"
done
