#!/usr/bin/env bash
# Builds the two programs (not the tests and benchmarks) and starts Lexideck on its demo data: an
# English-Dutch pair imported from Debian's FreeDict dictionaries into demo/ (the committed sample
# data when those are missing).
# Installs only what the programs and the demo need (scripts/install-deps.sh --run); a build/ it
# configures for the first time has the tests and benchmarks off, and scripts/test.sh turns them
# on. Arguments go to lexideck (for example --terminal, --window, --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
first=()
[ -f build/CMakeCache.txt ] || first=(-DLEXIDECK_TESTS=OFF -DLEXIDECK_BENCH=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${first[@]}" >/dev/null
cmake --build build --target lexideck lexideck-dict
scripts/make-demo.sh demo build/src/tools/lexideck-dict
exec build/src/app/lexideck -C demo "$@"
