#!/usr/bin/env bash
# Builds the programs to hand out, stripped of debug information, and prints their sizes:
#   native:  build-release/tavvik          (the one ./run.sh starts)
#   windows: build-win-release/tavvik.exe  (static: needs only the system's DLLs)
# Each finds its art in an `assets` folder beside it (or where TAVVIK_ASSETS points): hand it out with
# a copy of this tree's assets/ folder.
# Usage: scripts/release.sh [native|windows|all]   (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=$(nproc)
if [ "$what" = all ]; then scripts/deps.sh all; else scripts/deps.sh "$([ "$what" = native ] && echo native || echo all)"; fi

if [ "$what" = native ] || [ "$what" = all ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVVIK_BENCH=OFF >/dev/null
  cmake --build build-release -j "$jobs" --target tavvik
  ls -l build-release/tavvik | awk '{ printf "build-release/tavvik: %.1f MB (%d bytes)\n", $5 / 1048576, $5 }'
fi
if [ "$what" = windows ] || [ "$what" = all ]; then
  cmake -S . -B build-win-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DTAVVIK_BENCH=OFF -DTAVVIK_SOURCE_TREE_ASSETS=OFF >/dev/null
  cmake --build build-win-release -j "$jobs" --target tavvik
  ls -l build-win-release/tavvik.exe | awk '{ printf "build-win-release/tavvik.exe: %.1f MB (%d bytes)\n", $5 / 1048576, $5 }'
fi
