#!/usr/bin/env bash
# Runs `lexideck-dict init` on every FreeDict pair installed (/usr/share/dictd/freedict-*.index;
# it installs nothing), each pair from its own source alone (the other direction turned around),
# the code page left to init to choose, and prints per pair: the page chosen (or "refused", when
# no page holds the pair), the share of the words of both dictionaries that come out exactly
# (every letter written as itself), the time and the peak memory of the init, and for a share
# under 99.5 % the characters written some other way most often. Then a summary: the pairs per
# page, the pairs refused and the pairs under 99.5 %.
#   bench/freedict_code_pages.sh [LEXIDECK_DICT]   (default: build/src/tools/lexideck-dict)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/src/tools/lexideck-dict}
dictd=${LEXIDECK_DICTD_DIR:-/usr/share/dictd}
[ -x "$tool" ] || { echo "freedict_code_pages: no lexideck-dict at $tool (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
indexes=("$dictd"/freedict-*.index)
[ ${#indexes[@]} -gt 0 ] || { echo "freedict_code_pages: no FreeDict pairs in $dictd"; exit 0; }

: >"$work/summary"
printf '%-9s %-8s %8s %8s %8s %9s %8s  %s\n' pair page words exact% letters% seconds peak-MB \
  'written otherwise most'
for index in "${indexes[@]}"; do
  pair=$(basename "$index" .index)
  pair=${pair#freedict-}
  dir="$work/$pair"
  start=$(date +%s.%N)
  status=0
  /usr/bin/time -f '%M' -o "$work/rss" "$tool" init "$dir" "${pair%%-*}" "${pair#*-}" "$index" \
    >"$work/report" 2>"$work/err" || status=$?
  end=$(date +%s.%N)
  seconds=$(awk "BEGIN { printf \"%.2f\", $end - $start }")
  peak=$(($(tail -1 "$work/rss") / 1024))
  page=$(grep -m1 -oE '^writing in code page [0-9]+' "$work/report" | grep -oE '[0-9]+$' || true)
  if grep -q 'no code page holds the letters' "$work/err"; then
    printf '%-9s %-8s %8s %8s %8s %9s %8s  %s\n' "$pair" refused - - - "$seconds" "$peak" \
      "$(grep -m1 -oE "letters (no page holds|it lacks)[^:]*: .*" "$work/err" | cut -c1-120)"
    echo "$pair refused" >>"$work/summary"
    continue
  fi
  if [ -z "$page" ] || [ ! -f "$dir/ldeck.dat" ]; then
    printf '%-9s %-8s init failed (status %s): %s\n' "$pair" - "$status" "$(head -1 "$work/err")"
    echo "$pair failed" >>"$work/summary"
    continue
  fi
  # "  N of M words written exactly in ...": one line per dictionary written.
  read -r exact words letters < <(awk '/ words? written exactly in / { e += $1; w += $3; l += $(NF - 8) } END { print e + 0, w + 0, l + 0 }' "$work/report")
  share=$(awk -v e="$exact" -v w="$words" 'BEGIN { printf "%.2f", w ? 100 * e / w : 100 }')
  lshare=$(awk -v e="$letters" -v w="$words" 'BEGIN { printf "%.2f", w ? 100 * e / w : 100 }')
  otherwise=""
  if awk -v s="$share" 'BEGIN { exit !(s < 99.5) }'; then
    otherwise=$(grep -hoE '(lacks written the nearest plain way|written as .\?.): .*' "$work/report" |
                sed -E 's/^[^:]*: //' | tr '\n' ';' | cut -c1-150)
  fi
  printf '%-9s %-8s %8s %8s %8s %9s %8s  %s\n' "$pair" "$page" "$words" "$share" "$lshare" \
    "$seconds" "$peak" "$otherwise"
  echo "$pair $page $share $lshare" >>"$work/summary"
  rm -rf "$dir"
done

echo
echo "pairs per page:"
awk '$2 != "refused" && $2 != "failed" { n[$2]++ } END { for (p in n) printf "  %s: %d\n", p, n[p] }' \
  "$work/summary" | sort -t: -k1,1n
echo "refused: $(awk '$2 == "refused" { printf "%s ", $1 }' "$work/summary")"
echo "failed: $(awk '$2 == "failed" { printf "%s ", $1 }' "$work/summary")"
echo "under 99.5 % exact: $(awk '$2 != "refused" && $2 != "failed" && $3 < 99.5 { printf "%s (%s) ", $1, $3 }' "$work/summary")"
echo "under 99.5 % with every letter as it is: $(awk '$2 != "refused" && $2 != "failed" && $4 < 99.5 { printf "%s (%s) ", $1, $4 }' "$work/summary")"
