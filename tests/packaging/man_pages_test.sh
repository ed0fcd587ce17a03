#!/usr/bin/env bash
# The man pages format without a warning and fit 80 columns.
#   man_pages_test.sh PAGE...
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
export LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=
for page in "$@"; do
  name=$(basename "$page")
  if ! man --warnings -E UTF-8 -l "$page" >"$work/out" 2>"$work/err"; then
    echo "$name: man failed: $(cat "$work/err")"
    status=1
  fi
  if [ -s "$work/err" ]; then
    echo "$name: warnings:"
    cat "$work/err"
    status=1
  fi
  [ -s "$work/out" ] || { echo "$name: formats as nothing"; status=1; }
  while IFS= read -r line; do
    if [ ${#line} -gt 80 ]; then
      echo "$name: a line of ${#line} columns: $line"
      status=1
    fi
  done < <(col -b <"$work/out")
done
exit $status
