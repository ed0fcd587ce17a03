#!/usr/bin/env bash
# Imports every FreeDict pair Debian installed (/usr/share/dictd/freedict-*.index) with
# --sort --merge and prints, for each: the entries written, the entries merged, the
# pronunciations left out, the meanings split into screens and the entries they became, the
# entries that can never be shown (the goal is 0), the time and the peak memory; with import
# options after the tool (--case-entries, --plain-letters), also the entries those add.
#   bench/freedict_import.sh [LEXIDECK_DICT [IMPORT_OPTION...]]
#                                                (default: build/src/tools/lexideck-dict)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/src/tools/lexideck-dict}
extra=("${@:2}")
dictd=${LEXIDECK_DICTD_DIR:-/usr/share/dictd}
[ -x "$tool" ] || { echo "freedict_import: no lexideck-dict at $tool (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
indexes=("$dictd"/freedict-*.index)
[ ${#indexes[@]} -gt 0 ] || { echo "freedict_import: no FreeDict pairs in $dictd"; exit 0; }

number() {  # the first number on the report line matching $2
  grep -m1 -E "$2" "$1" | grep -oE '[0-9]+' | head -1 || true
}
printf '%-10s %9s %9s %9s %14s %7s %8s %7s %8s %9s %9s\n' pair entries merged into pronunc.out split screens hidden \
  seconds peak-MB added
for index in "${indexes[@]}"; do
  pair=$(basename "$index" .index)
  pair=${pair#freedict-}
  out="$work/$pair.dic"
  start=$(date +%s.%N)
  if ! /usr/bin/time -f '%M' -o "$work/rss" "$tool" import --sort --merge "${extra[@]}" "$index" "$out" \
    >"$work/report" 2>"$work/err"; then
    echo "$pair: import failed: $(cat "$work/err")"
    continue
  fi
  end=$(date +%s.%N)
  entries=$(grep -m1 '^wrote ' "$work/report" | grep -oE '[0-9]+ entries' | grep -oE '[0-9]+')
  merged=$(number "$work/report" '^  merged ')
  into=$(grep -m1 '^  merged ' "$work/report" | grep -oE 'into [0-9]+' | grep -oE '[0-9]+' || true)
  pronunciations=$(number "$work/report" 'pronunciations? the PC')
  split=$(number "$work/report" '^  split ')
  screens=$(grep -m1 '^  split ' "$work/report" | grep -oE 'into [0-9]+' | grep -oE '[0-9]+' || true)
  hidden=$(number "$work/report" 'can never be shown')
  added=$(awk '/^  added [0-9]+ (lower-case|plain-letter) entr/ { n += $2 } END { print n + 0 }' "$work/report")
  printf '%-10s %9s %9s %9s %14s %7s %8s %7s %8.2f %9d %9s\n' "$pair" "$entries" "${merged:-0}" "${into:-0}" \
    "${pronunciations:-0}" "${split:-0}" "${screens:-0}" "${hidden:-0}" \
    "$(awk "BEGIN { print $end - $start }")" "$(($(cat "$work/rss") / 1024))" "$added"
  rm -f "$out"
done
