#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs every one that fuzz/CMakeLists.txt lists, the
# total time shared out evenly between them.
#   scripts/fuzz.sh [TOTAL_SECONDS [TARGET...]]     (default: 240 seconds, every target)
# Each target gets at least 10 seconds. The corpus of each is kept in build-fuzz/corpus/NAME, and
# an input that finds a fault is left in build-fuzz/ and its log printed.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-240}
shift || true
case $total in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [TOTAL_SECONDS [TARGET...]]" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipping"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXIDECK_FUZZ=ON -DLEXIDECK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz-targets

declare -A max_len
targets=()
while read -r name length; do
  [ -n "$name" ] || continue
  max_len[$name]=$length
  targets+=("$name")
done <build-fuzz/fuzz/targets.txt
if [ $# -gt 0 ]; then
  for name in "$@"; do
    [ -n "${max_len[$name]:-}" ] || { echo "fuzz: no target $name in fuzz/CMakeLists.txt" >&2; exit 2; }
  done
  targets=("$@")
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }

seconds=$((total / ${#targets[@]}))
[ "$seconds" -ge 10 ] || seconds=10
for name in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=fuzz/seeds
  [ -d "fuzz/seeds/$name" ] && seeds="fuzz/seeds/$name"
  log="build-fuzz/$name.log"
  echo "fuzz: $name for ${seconds}s (inputs up to ${max_len[$name]} bytes)"
  if ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len="${max_len[$name]}" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/$name-" "$corpus" "$seeds" \
    </dev/null >"$log" 2>&1; then
    cat "$log"
    echo "fuzz: $name found a fault; the input is in build-fuzz/$name-*"
    exit 1
  fi
  tail -n 1 "$log"
done
