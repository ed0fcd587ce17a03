#!/usr/bin/env bash
# Peak memory of lexideck-dict import and check on generated TSV sources: streamed (no --sort,
# no --merge) and check, the goal is a constant (under 64 MB whatever the size); with --sort
# --merge, the goal is under twice the source. Two shapes: words spread over the first letters,
# and every word beginning "w0" (one bucket of first characters for them all, which the
# hidden-entry check must split further). Exits 1 when a constant-memory goal is missed.
#   bench/import_memory.sh [MEGABYTES [LEXIDECK_DICT]]     (default: 200 MB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-200}
tool=${2:-$root/build/src/tools/lexideck-dict}
[ -x "$tool" ] || { echo "import_memory: no lexideck-dict at $tool (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
goal_kib=$((64 * 1024))
missed=0

# Words of a few letters with meanings of a few words, many words repeated: a dictionary's shape.
# FORMAT is the word's printf format: "w%06d" spreads them over w0 to w3, "w0%06d" gives them
# all one beginning.
generate() {
  awk -v bytes=$((megabytes * 1000000)) -v format="$1" 'BEGIN {
    srand(7); total = 0; n = 0
    while (total < bytes) {
      word = sprintf(format, int(rand() * 400000))
      meaning = sprintf("meaning %d of the word, with an example %d", n, int(rand() * 1000))
      line = word "\t" meaning
      print line
      total += length(line) + 1; n++
    }
  }' >"$work/source.tsv"
}

# measure LABEL COMMAND...: prints the peak and the time, and leaves the peak in $kilobytes.
measure() {
  local label=$1
  shift
  /usr/bin/time -f '%M %e' -o "$work/measure" "$@" >/dev/null || true
  read -r kilobytes seconds <"$work/measure"
  awk -v k="$kilobytes" -v s="$size" -v t="$seconds" -v o="$label" \
    'BEGIN { printf "  %-16s peak %7.1f MB  %.2f x source  %6.2f s\n", o, k / 1024, k * 1024 / s, t }'
}

for shape in "w%06d" "w0%06d"; do
  generate "$shape"
  size=$(stat -c %s "$work/source.tsv")
  echo "source, words like $(printf "$shape" 42): $((size / 1000000)) MB, $(wc -l <"$work/source.tsv") lines"
  for options in "" "--sort" "--merge" "--sort --merge"; do
    rm -f "$work/out.dic"
    # shellcheck disable=SC2086
    measure "${options:-(streamed)}" "$tool" import $options "$work/source.tsv" "$work/out.dic"
    if [ -z "$options" ] && [ "$kilobytes" -gt "$goal_kib" ]; then
      echo "  missed: the streamed import took over 64 MB" >&2
      missed=1
    fi
    if [ -z "$options" ]; then
      measure "check" "$tool" check "$work/out.dic"
      if [ "$kilobytes" -gt "$goal_kib" ]; then
        echo "  missed: check took over 64 MB" >&2
        missed=1
      fi
    fi
  done
done
exit "$missed"
