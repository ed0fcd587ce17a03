#!/usr/bin/env bash
# Makes a data directory with `lexideck-dict init` from every FreeDict pair Debian installed
# (/usr/share/dictd/freedict-*.index), each pair from its own source alone (the other direction
# turned around), and prints for each dictionary written: its entries, the continuation entries
# of meanings too long for one screen, the lower-case entries added, the longest meaning (the
# goal: at most 640 characters, rows 9 to 16), the entries no lookup reaches (the goal: 0), and
# for the whole init its time and peak memory.
#   bench/freedict_init.sh [LEXIDECK_DICT [INIT OPTION...]]   (default: build/src/tools/lexideck-dict)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/src/tools/lexideck-dict}
[ $# -gt 0 ] && shift
dictd=${LEXIDECK_DICTD_DIR:-/usr/share/dictd}
[ -x "$tool" ] || { echo "freedict_init: no lexideck-dict at $tool (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
indexes=("$dictd"/freedict-*.index)
[ ${#indexes[@]} -gt 0 ] || { echo "freedict_init: no FreeDict pairs in $dictd"; exit 0; }

# The longest value of every second field (the meanings), as `dump --bytes` shows them with
# each escape counted as the one byte it stands for.
longest_meaning() {
  "$tool" dump --bytes "$1" | awk '
    /^error / { next }
    NR % 2 == 0 {
      v = substr($0, 2, length($0) - 2)
      gsub(/\\x[0-9A-Fa-f][0-9A-Fa-f]/, "x", v)
      gsub(/\\./, "x", v)
      if (length(v) > most) most = length(v)
    }
    END { print most + 0 }'
}

# The first number on the first line matching $2 in the part of the report ($1) that ends with
# the line naming the file $3 written.
counted() {
  awk -v file="$3" -v pattern="$2" '
    /^wrote / {
      if (index($0, "wrote " file ":") == 1) { print found + 0; shown = 1; exit }
      found = ""
      next
    }
    $0 ~ pattern && found == "" && match($0, /[0-9]+/) { found = substr($0, RSTART, RLENGTH) }
    END { if (!shown) print 0 }' "$1"
}

printf '%-9s %-11s %9s %9s %9s %8s %7s %8s %8s\n' \
  pair dictionary entries continued lowercase longest hidden seconds peak-MB
for index in "${indexes[@]}"; do
  pair=$(basename "$index" .index)
  pair=${pair#freedict-}
  first=${pair%%-*}
  second=${pair#*-}
  dir="$work/$pair"
  start=$(date +%s.%N)
  status=0
  /usr/bin/time -f '%M' -o "$work/rss" "$tool" init "$@" "$dir" "$first" "$second" "$index" \
    >"$work/report" 2>"$work/err" || status=$?
  end=$(date +%s.%N)
  if [ ! -f "$dir/ldeck.dat" ]; then
    echo "$pair: init failed (status $status): $(head -3 "$work/err")"
    continue
  fi
  seconds=$(awk "BEGIN { printf \"%.2f\", $end - $start }")
  peak=$(($(tail -1 "$work/rss") / 1024))
  "$tool" check --all "$dir" >"$work/check" 2>&1 || true
  # Each report part ends with the line that names the file written.
  for dic in "$dir"/*.dic; do
    name=$(basename "$dic")
    entries=$(grep -m1 "^wrote $dic:" "$work/report" | grep -oE '[0-9]+ entries' | grep -oE '[0-9]+')
    # "split N meanings longer than a screen ... into M entries": M - N continuations.
    split=$(counted "$work/report" '^  split [0-9]+ meaning' "$dic")
    screens=$(awk -v file="$dic" '
      /^wrote / { if (index($0, "wrote " file ":") == 1) exit; n = 0; next }
      /^  split [0-9]+ meaning/ && match($0, /into [0-9]+/) { n = substr($0, RSTART + 5, RLENGTH - 5) }
      END { print n + 0 }' "$work/report")
    continued=$((screens - split))
    lowercase=$(counted "$work/report" 'lower-case entries' "$dic")
    hidden=$(grep -c "^$dic:.*can never be shown" "$work/check" || true)
    printf '%-9s %-11s %9s %9s %9s %8s %7s %8s %8s\n' "$pair" "$name" "${entries:-?}" \
      "$continued" "$lowercase" "$(longest_meaning "$dic")" "$hidden" "$seconds" "$peak"
  done
  [ "$status" -eq 0 ] || echo "$pair: init ended with status $status (its check found a problem)"
  rm -rf "$dir"
done
