#!/usr/bin/env bash
# Builds the two programs (not the tests and benchmarks) and starts Lexideck on its demo data: an
# English-Dutch pair imported from Debian's FreeDict dictionaries into demo/ (the committed sample
# data when those are missing).
# Arguments go to lexideck (for example --terminal, --window, --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target lexideck lexideck-dict
scripts/make-demo.sh demo build/src/tools/lexideck-dict
exec build/src/app/lexideck -C demo "$@"
