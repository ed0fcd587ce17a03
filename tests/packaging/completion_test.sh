#!/usr/bin/env bash
# The bash completion of both programs: options, commands, option values and file names, each
# case the words of a command line (the last one being completed) and the completions expected.
#   completion_test.sh COMPLETIONS_DIR
set -uo pipefail
dir=$(cd "$1" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/demo" "$work/data"
touch "$work/eng-nld.dic" "$work/words.csv" "$work/demo/ldeck.dat" "$work/demo/ldeck1.hlp"
cd "$work" || exit 1
# compopt works only inside a completion bash itself runs; what it sets is not looked at here.
compopt() { :; }
source "$dir/lexideck" || exit 1
source "$dir/lexideck-dict" || exit 1

failures=0
# expect "EXPECTED COMPLETIONS" WORD...  (the last WORD is the one being completed)
expect() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  case $1 in
    lexideck) _lexideck ;;
    lexideck-dict) _lexideck_dict ;;
  esac
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$expected" ]; then
    echo "completing [$*]: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

expect "--scale" lexideck --sc
expect "--terminal" lexideck --window --te
expect "--desktop --directory=" lexideck --d
expect "--no-linger" lexideck --window --n
expect "1 2 3 4 5 6 7 8" lexideck --scale ""
expect "data demo" lexideck -C ""
expect "demo" lexideck --directory = de
expect "-Cdata -Cdemo" lexideck -Cd
expect "--directory= --help --version -C check dump import init lookup" lexideck-dict ""
expect "data demo" lexideck-dict -C ""
expect "check" lexideck-dict -C demo ch
expect "check" lexideck-dict --directory = demo ch
expect "--all --directory= --help --strict" lexideck-dict check --
expect "data demo eng-nld.dic words.csv" lexideck-dict check ""
expect "ldeck.dat ldeck1.hlp" lexideck-dict -C demo check ""
expect "ldeck.dat ldeck1.hlp" lexideck-dict check --directory = demo ld
expect "ldeck.dat" lexideck-dict -Cdemo dump ldeck.
expect "demo" lexideck-dict check -C de
expect "--force --from" lexideck-dict import --f
expect "--merge --merge=numbered" lexideck-dict import --sort --me
expect "cp1252 cp437" lexideck-dict import --encoding cp
expect "words.csv" lexideck-dict import --encoding cp1252 wo
expect "--merge=numbered" lexideck-dict init --me
expect "data demo" lexideck-dict init d
expect "csv dictd tsv" lexideck-dict import --from ""
expect "words.csv" lexideck-dict import --sort wo
expect "words.csv" lexideck-dict import --from csv wo
expect "--bytes --code-page --directory= --help" lexideck-dict dump --
expect "850 852 855 857" lexideck-dict init --code-page 85
expect "eng-nld.dic" lexideck-dict lookup eng
expect "1 2 data demo eng-nld.dic words.csv" lexideck-dict lookup ""
expect "--all" lexideck-dict lookup --a
expect "" lexideck-dict lookup eng-nld.dic ""
expect "" lexideck-dict -C demo lookup --all 1 h

[ $failures -eq 0 ] || exit 1
echo "completion_test: passed"
