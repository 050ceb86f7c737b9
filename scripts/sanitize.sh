#!/usr/bin/env bash
# Builds the native tests with the address and undefined-behaviour sanitizers (in build-sanitize) and
# runs them all, as test.sh runs the native ones: in a virtual X display of their own (never the
# desktop's, where the editor's tests would click and type) with a null ALSA device. A read past the
# end of a buffer often passes unseen natively and crashes under Wine: this finds it on Linux, with
# the line that read it. Leaks are not checked (some per-thread rooms are kept on purpose until the
# process ends).
# Usage: scripts/sanitize.sh [ctest arguments, e.g. -R app_pack]   (from the repository)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVVIK_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export XDG_CONFIG_HOME="$(mktemp -d /tmp/xdg.XXXXXX)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
mkdir -p "$XDG_CONFIG_HOME/alsa"
printf 'pcm.!default {\n  type null\n}\n' > "$XDG_CONFIG_HOME/alsa/asoundrc"
export TAVVIK_AUDIO_EXPECT=device
unset DISPLAY
xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 1200 "$@"
