#!/usr/bin/env bash
# Builds both targets and runs every test: the native build with ctest, then the Windows build
# (mingw-w64, static) with ctest through Wine inside a virtual X display.
# Usage: ./test.sh [--native]   (--native: the native build and its tests only, for daily work)
set -euo pipefail
cd "$(dirname "$0")"

native_only=0
[ "${1:-}" = --native ] && native_only=1
jobs=$(nproc)

if [ $native_only = 1 ]; then scripts/deps.sh native; else scripts/deps.sh all; fi

echo "== source checks"
python3 scripts/check_indexes.py
scripts/check_layers.sh

echo "== native build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# Tests that open windows or sound devices find a virtual display (large enough for the editor window at
# scale 2 and more, which Wine would otherwise shrink) and a null ALSA device, natively as
# under Wine.
export XDG_CONFIG_HOME="$(mktemp -d /tmp/xdg.XXXXXX)"
mkdir -p "$XDG_CONFIG_HOME/alsa"
printf 'pcm.!default {\n  type null\n}\n' > "$XDG_CONFIG_HOME/alsa/asoundrc"
# With that device the sound test must find an output (one ctest runs it again without any device).
export TAVVIK_AUDIO_EXPECT=device
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

echo "== native tests"
xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" ctest --test-dir build --output-on-failure -j "$jobs"

[ $native_only = 1 ] && exit 0

echo "== windows build"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DTAVVIK_BENCH=OFF >/dev/null
cmake --build build-win -j "$jobs"

echo "== windows tests under wine"
export WINEPREFIX="$(mktemp -d /tmp/wineprefix.XXXXXX)" WINEARCH=win64 WINEDEBUG=-all
# With no debugger to start, a test that crashes ends at once with an error instead of hanging
# until its time runs out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$XDG_CONFIG_HOME"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" bash -c '
  wineserver -p
  wine cmd /c exit 0 >/dev/null 2>&1 || true
  scripts/wine_ctest.sh build-win '"$jobs"'; rc=$?
  wineserver -k
  exit $rc'
