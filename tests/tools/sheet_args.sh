#!/usr/bin/env bash
# The sheet tools' arguments: -h and --help print the usage on standard output and write nothing; an
# output name that starts with "-" is refused and nothing is written.
# Usage: sheet_args.sh TEXT_SHEET EDITOR_TEXT_SHEET MENU_SHEET
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in "$@"; do
  name=$(basename "$tool")
  for arg in -h --help; do
    out=$("$tool" "$arg" 2>/dev/null)
    rc=$?
    [[ $rc -eq 0 ]] || fail "$name $arg ends with $rc"
    [[ $out == "usage: $name "* ]] || fail "$name $arg prints \"$out\""
  done
  for arg in -o --out --help-me; do
    "$tool" "$arg" >/dev/null 2>&1
    rc=$?
    [[ $rc -ne 0 ]] || fail "$name takes $arg as its output"
  done
  left=$(ls -A)
  [[ -z $left ]] || fail "$name left: $left"
  rm -rf -- ./* ./-* 2>/dev/null
done

[[ $failures -eq 0 ]]
