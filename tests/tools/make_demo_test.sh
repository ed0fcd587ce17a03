#!/usr/bin/env bash
# scripts/make-demo.sh end to end: the sample data when no FreeDict files are there, a small
# dictd pair made here imported into a clean demo, and Debian's FreeDict pair when installed.
#   make_demo_test.sh LEXIDECK_DICT SOURCE_DIR
set -euo pipefail
tool=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "make_demo_test: $*" >&2
  exit 1
}

# No dictd files: the committed sample data, and the script says so.
LEXIDECK_DICTD_DIR="$work/none" "$root/scripts/make-demo.sh" "$work/sample" "$tool" >"$work/log" 2>&1
grep -q "using the small sample data instead" "$work/log" || fail "no word of the fallback"
for file in ldeck.dat eng-nld.dic nld-eng.dic ldeck1.hlp; do
  cmp -s "$root/data/sample/$file" "$work/sample/$file" || fail "$file is not the sample's"
done
[ -z "$(ls -A "$work/sample" | grep -v -e ldeck -e '\.dic$')" ] || fail "leftovers in the demo"

# A dictd pair of our own, as dictfmt writes them: base 64 offsets and lengths, gzip text.
digit() {
  local digits=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/
  echo -n "${digits:$1:1}"
}
make_database() {  # NAME then headword/definition pairs
  local name=$1 offset=0 text="" index=""
  shift
  while [ $# -gt 0 ]; do
    local length=${#2}
    index+="$1"$'\t'"$(digit "$offset")"$'\t'"$(digit "$length")"$'\n'
    text+=$2
    offset=$((offset + length))
    shift 2
  done
  printf '%s' "$index" >"$work/dictd/freedict-$name.index"
  printf '%s' "$text" | gzip -c >"$work/dictd/freedict-$name.dict.dz"
}
mkdir -p "$work/dictd"
make_database eng-nld cat $'cat /kat/\nkat, poes\n' house $'house /haus/\nhuis\n'
make_database nld-eng huis $'huis /hys/\nhouse, home\n' kat $'kat /kat/\ncat\n'
LEXIDECK_DICTD_DIR="$work/dictd" "$root/scripts/make-demo.sh" "$work/small" "$tool" >"$work/log" 2>&1 ||
  fail "make-demo failed: $(cat "$work/log")"
[ "$(cat "$work/small/eng-nld.dic")" = $'cat,"(cat) /kat/ kat, poes"\r\nhouse,(house) /haus/ huis\r' ] ||
  fail "eng-nld.dic: $(cat "$work/small/eng-nld.dic")"
[ "$(cat "$work/small/nld-eng.dic")" = $'huis,"(huis) /hys/ house, home"\r\nkat,(kat) /kat/ cat\r' ] ||
  fail "nld-eng.dic: $(cat "$work/small/nld-eng.dic")"
"$tool" check "$work/small" >"$work/check" || fail "check: $(cat "$work/check")"
# A second run replaces the files it made.
LEXIDECK_DICTD_DIR="$work/dictd" "$root/scripts/make-demo.sh" "$work/small" "$tool" >/dev/null 2>&1 ||
  fail "make-demo cannot run twice"

# Debian's FreeDict pair, where it is installed: sorted and merged, every entry can be shown and
# the check finds nothing at all.
if [ -r /usr/share/dictd/freedict-eng-nld.index ] && [ -r /usr/share/dictd/freedict-nld-eng.index ]; then
  "$root/scripts/make-demo.sh" "$work/freedict" "$tool" >"$work/log" 2>&1 || fail "$(cat "$work/log")"
  "$tool" check "$work/freedict" >"$work/check" || fail "check: $(cat "$work/check")"
  if grep -E ':[0-9]+:[0-9]+: ' "$work/check"; then
    fail "the check finds problems in the FreeDict demo"
  fi
  grep -q "ldeck1.hlp: 22 lines" "$work/check" || fail "no help file in the FreeDict demo"
fi
echo "make_demo_test: passed"
