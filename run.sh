#!/usr/bin/env bash
# Installs what is missing, builds the native program (stripped, in build-release) and starts the game
# on this desktop. Arguments go to tavvik.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh native
if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
run.sh: no display (DISPLAY is not set). The game opens a window on the desktop; start it from a
graphical session, or on a virtual display:
  xvfb-run -a -s "-screen 0 1280x1024x24" ./run.sh
TEXT
  exit 1
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVVIK_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target tavvik
exec ./build-release/tavvik "$@"
