#!/usr/bin/env bash
# Builds the demo data: an English-Dutch pair imported from Debian's FreeDict dictionaries
# (dict-freedict-eng-nld and dict-freedict-nld-eng) with `lexideck-dict import`, its ldeck.dat and
# the program's help file. Without those packages it copies the committed sample data instead.
#
#   scripts/make-demo.sh [--from freedict|sample] [DIR] [LEXIDECK_DICT]
#
# --from names the source and holds to it: FreeDict missing is then an error, not the sample (the
# package build says which it wants, so what it holds never depends on what is installed).
# DIR defaults to demo/ in the checkout. LEXIDECK_DICT is the built data tool; without it the
# script looks in build/. Only the four data files in DIR are replaced, and only once all four are
# ready. LEXIDECK_DICTD_DIR names another place for the dictd files (default /usr/share/dictd).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sample="$root/data/sample"
dictd=${LEXIDECK_DICTD_DIR:-/usr/share/dictd}

usage() {
  echo "usage: scripts/make-demo.sh [--from freedict|sample] [DIR] [LEXIDECK_DICT]" >&2
  exit 2
}
dir=""
from=""
tool=${LEXIDECK_DICT:-}
while [ $# -gt 0 ]; do
  arg=$1
  shift
  if [ "$arg" = --from ]; then
    [ $# -gt 0 ] || usage
    from=$1
    shift
    case $from in freedict|sample) ;; *) usage ;; esac
  elif [ -f "$arg" ] && [ -x "$arg" ]; then
    tool=$arg
  elif [ -z "$dir" ]; then
    dir=$arg
  else
    usage
  fi
done
dir=${dir:-$root/demo}
if [ -z "$tool" ]; then
  for candidate in "$root/build/src/tools/lexideck-dict" "$root"/build*/src/tools/lexideck-dict; do
    if [ -x "$candidate" ]; then
      tool=$candidate
      break
    fi
  done
fi

[ -z "$tool" ] || tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")

mkdir -p "$dir"
work=$(mktemp -d "$dir/.make-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

have_freedict=yes
for direction in eng-nld nld-eng; do
  [ -r "$dictd/freedict-$direction.index" ] && [ -r "$dictd/freedict-$direction.dict.dz" ] ||
    have_freedict=no
done

if [ "$from" = freedict ] && { [ "$have_freedict" = no ] || [ -z "$tool" ]; }; then
  if [ "$have_freedict" = no ]; then
    echo "demo: the FreeDict dictionaries (dict-freedict-eng-nld, dict-freedict-nld-eng) are" \
      "not in $dictd: install them, or make the sample demo (--from sample)" >&2
  else
    echo "demo: lexideck-dict is not built (looked in $root/build)" >&2
  fi
  exit 1
fi

if [ "$from" != sample ] && [ "$have_freedict" = yes ] && [ -n "$tool" ]; then
  for direction in eng-nld nld-eng; do
    # Sorted, so a word always comes before its longer forms (the index's own order puts
    # "house-" before "house"), merged, so each sense of a word can be shown, laid out for the
    # screen, and with the lower-case entries init adds, so the demo reads as init's data do.
    (cd "$work" && "$tool" import --sort --merge --case-entries \
       "$dictd/freedict-$direction.index" "$direction.dic") |
      sed "s/^/demo: /"
  done
  printf 'English\r\nDutch\r\neng-nld.dic\r\nnld-eng.dic\r\n' >"$work/ldeck.dat"
  cp "$sample/ldeck1.hlp" "$work/ldeck1.hlp"
  echo "demo: English-Dutch from FreeDict in $dir"
else
  if [ "$from" = sample ]; then
    :
  elif [ "$have_freedict" = no ]; then
    echo "demo: the FreeDict dictionaries (dict-freedict-eng-nld, dict-freedict-nld-eng) are" \
      "not in $dictd; using the small sample data instead" >&2
  else
    echo "demo: lexideck-dict is not built (looked in $root/build); using the small sample" \
      "data instead" >&2
  fi
  cp "$sample/ldeck.dat" "$sample/eng-nld.dic" "$sample/nld-eng.dic" "$sample/ldeck1.hlp" "$work/"
  echo "demo: sample data in $dir"
fi

mv -f "$work/ldeck.dat" "$work/eng-nld.dic" "$work/nld-eng.dic" "$work/ldeck1.hlp" "$dir/"
