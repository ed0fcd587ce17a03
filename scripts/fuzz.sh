#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipping"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXIDECK_FUZZ=ON -DLEXIDECK_BENCH=OFF
cmake --build build-fuzz --target fuzz-targets
for target in build-fuzz/fuzz/*_fuzz; do
  corpus="build-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "fuzz: $(basename "$target") for ${seconds}s"
  log="build-fuzz/$(basename "$target").log"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/ "$corpus" fuzz/seeds >"$log" 2>&1; then
    cat "$log"
    echo "fuzz: $(basename "$target") found a fault; the input is in build-fuzz/"
    exit 1
  fi
  tail -n 1 "$log"
done
