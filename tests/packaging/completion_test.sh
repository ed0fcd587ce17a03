#!/usr/bin/env bash
# The bash completion of both programs: options, commands, option values and file names, each
# case the words of a command line (the last one being completed) and the completions expected.
#   completion_test.sh COMPLETIONS_DIR
set -uo pipefail
dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/demo" "$work/data"
touch "$work/eng-nld.dic" "$work/words.csv"
cd "$work" || exit 1
# compopt works only inside a completion bash itself runs; what it sets is not looked at here.
compopt() { :; }
source "$dir/lexideck"
source "$dir/lexideck-dict"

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
expect "1 2 3 4 5 6 7 8" lexideck --scale ""
expect "data demo" lexideck -C ""
expect "demo" lexideck --directory = de
expect "-Cdata -Cdemo" lexideck -Cd
expect "--help check dump import lookup" lexideck-dict ""
expect "--all --help" lexideck-dict check --
expect "data demo eng-nld.dic words.csv" lexideck-dict check ""
expect "--force --from" lexideck-dict import --f
expect "csv dictd tsv" lexideck-dict import --from ""
expect "words.csv" lexideck-dict import --sort wo
expect "--bytes --help" lexideck-dict dump --
expect "eng-nld.dic" lexideck-dict lookup eng

[ $failures -eq 0 ] || exit 1
echo "completion_test: passed"
