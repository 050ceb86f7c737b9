#!/usr/bin/env bash
# Checks that every include of sim/ and app/ points at its own floor or one beneath it, in the order the
# README draws. sim/ and app/ share one include root, so the build alone would not refuse an include that
# points up a floor: this does, naming each one. The few edges that reach up by design are listed below.
# Usage: scripts/check_layers.sh   (from anywhere; exit 1 on an include pointing up)
set -euo pipefail
cd "$(dirname "$0")/.."

# Floors from the bottom; folders on one line share a floor.
sim_floors=("base" "tables" "anim" "catalog sfx" "profile" "world")
app_floors=("assets" "paint" "menu" "platform" "host" "toolkit" "project" "pack" "content" "editor" "dev")

# Edges up by design: "including file|included folder", the folder as sim/X or app/X.
allowed=(
  # main starts the editor and the developer commands, which use the host's arena.
  "app/host/main.cpp|app/editor"
  "app/host/main.cpp|app/dev"
)

declare -A floor
for i in "${!sim_floors[@]}"; do for f in ${sim_floors[$i]}; do floor[sim/$f]=$i; done; done
for i in "${!app_floors[@]}"; do for f in ${app_floors[$i]}; do floor[app/$f]=$i; done; done
# The simulation lies beneath the whole application.
sim_top=${#sim_floors[@]}

# The platform's modules that every folder of app/ may use (the system's edge for processes and files).
shared_platform=(process files tempdir links file_lock)

is_allowed() {  # including file, included folder, included file
  local edge m
  for edge in "${allowed[@]}"; do [ "$edge" = "$1|$2" ] && return 0; done
  for m in "${shared_platform[@]}"; do [ "$3" = "app/platform/$m.hpp" ] && return 0; done
  # The platform implements the window and sound interfaces that the host and the toolkit declare.
  case "$1|$2" in
    app/platform/*"|app/host" | app/platform/*"|app/toolkit") return 0 ;;
  esac
  return 1
}

bad=0
while IFS= read -r -d '' file; do
  own=$(dirname "$file")
  own_floor=${floor[$own]:-}
  if [ -z "$own_floor" ]; then echo "$file: its folder $own has no floor in scripts/check_layers.sh"; bad=1; continue; fi
  while IFS= read -r line; do
    n=${line%%:*}
    inc=${line#*:}
    inc=${inc#*\"}
    inc=${inc%%\"*}
    # Files of the tree are named from its root, so that every include is seen here; a path that climbs
    # out of its folder ("../editor/editor.hpp") would pass unseen.
    case "$inc" in
      *..*) echo "$file:$n: includes $inc, a path that climbs folders (name it from the tree's root)"; bad=1; continue ;;
    esac
    dir=$(dirname "$inc")
    case "$dir" in sim/* | app/*) ;; *) continue ;; esac
    their=${floor[$dir]:-}
    if [ -z "$their" ]; then echo "$file:$n: includes $inc, whose folder has no floor"; bad=1; continue; fi
    up=0
    case "$own|$dir" in
      sim/*"|app/"*) up=1 ;;
      sim/*"|sim/"* | app/*"|app/"*) [ "$their" -gt "$own_floor" ] && up=1 ;;
    esac
    if [ $up = 1 ] && ! is_allowed "$file" "$dir" "$inc"; then
      echo "$file:$n: includes $inc, a floor above $own"
      bad=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find sim app -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' | sort | tr '\n' '\0')

[ $bad = 0 ] && echo "check_layers: every include of sim/ and app/ points down or sideways"
exit $bad
