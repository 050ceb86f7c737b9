#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, inside the X display and the Wine prefix that test.sh
# sets up. A test that hangs gets one more run (a Wine hiccup). Wine also now and then fails to start
# a test program at all: it ends at once having printed nothing, not even the test framework's first
# line. When every failure is of that kind, those tests are run once more; a test that printed
# anything and failed is a failure and stays one.
# Usage: scripts/wine_ctest.sh BUILD_DIR JOBS
set -uo pipefail
dir=${1:?the build folder}
jobs=${2:-1}

ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat after-timeout:2
rc=$?
[ $rc = 0 ] && exit 0

failed_list=$dir/Testing/Temporary/LastTestsFailed.log
log=$dir/Testing/Temporary/LastTest.log
[ -s "$failed_list" ] && [ -s "$log" ] || exit $rc

# The tests whose output in the log is empty.
silent=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
  /^Output:$/ { getline; inside = 1; empty = 1; next }
  inside && /^<end of output>$/ { inside = 0; if (empty) print name; next }
  inside && NF { empty = 0 }
' "$log")
rerun=()
while IFS=: read -r _ name; do
  [ -n "$name" ] || continue
  grep -qxF -- "$name" <<<"$silent" || { echo "wine_ctest: $name failed with output: not run again"; exit $rc; }
  rerun+=("$name")
done <"$failed_list"
[ ${#rerun[@]} -gt 0 ] || exit $rc

# The names as literal text in ctest's regular expression; a pattern that matches no test is an error.
escaped=()
for name in "${rerun[@]}"; do escaped+=("$(printf '%s' "$name" | sed 's/[][\\.*^$+?(){}|]/\\&/g')"); done
pattern="^($(IFS='|'; echo "${escaped[*]}"))\$"
echo "== Wine started no program for ${rerun[*]} (no output at all): run once more"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -R "$pattern"
