#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavvik need, only those missing.
# Usage: scripts/deps.sh [native|all]   (native: no Windows cross-compiler and no Wine)
set -euo pipefail

want=(cmake ninja-build g++ zlib1g-dev googletest libgtest-dev libbenchmark-dev
      libx11-dev libxext-dev libxrandr-dev libxfixes-dev libxrender-dev libxtst-dev libasound2-dev
      xvfb xauth libpng-dev giflib-tools libgif-dev unzip imagemagick xcompmgr openbox xdotool python3
      fonts-misaki unifont)
if [ "${1:-all}" = all ]; then
  want+=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 fonts-wine x11-utils)
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
