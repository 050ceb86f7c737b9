#!/usr/bin/env bash
# Installs what is missing, builds the native program and starts it. Arguments go to tavvik.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh native
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavvik
exec ./build/tavvik "$@"
