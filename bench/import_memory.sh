#!/usr/bin/env bash
# Peak memory of lexideck-dict import on a generated TSV source: streamed (no --sort, no
# --merge), the goal is a constant; with --sort --merge, the goal is under twice the source.
#   bench/import_memory.sh [MEGABYTES [LEXIDECK_DICT]]     (default: 200 MB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-200}
tool=${2:-$root/build/src/tools/lexideck-dict}
[ -x "$tool" ] || { echo "import_memory: no lexideck-dict at $tool (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Words of a few letters with meanings of a few words, many words repeated: a dictionary's shape.
awk -v bytes=$((megabytes * 1000000)) 'BEGIN {
  srand(7); total = 0; n = 0
  while (total < bytes) {
    word = sprintf("w%06d", int(rand() * 400000))
    meaning = sprintf("meaning %d of the word, with an example %d", n, int(rand() * 1000))
    line = word "\t" meaning
    print line
    total += length(line) + 1; n++
  }
}' >"$work/source.tsv"
size=$(stat -c %s "$work/source.tsv")
echo "source: $((size / 1000000)) MB, $(wc -l <"$work/source.tsv") lines"
for options in "" "--sort" "--merge" "--sort --merge"; do
  rm -f "$work/out.dic"
  # shellcheck disable=SC2086
  /usr/bin/time -f '%M %e' -o "$work/measure" "$tool" import $options "$work/source.tsv" \
    "$work/out.dic" >/dev/null
  read -r kilobytes seconds <"$work/measure"
  awk -v k="$kilobytes" -v s="$size" -v t="$seconds" -v o="${options:-(streamed)}" \
    'BEGIN { printf "%-16s peak %7.1f MB  %.2f x source  %6.2f s\n", o, k / 1024, k * 1024 / s, t }'
done
