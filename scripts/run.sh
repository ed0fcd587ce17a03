#!/usr/bin/env bash
# Builds everything and starts Lexideck on its demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
if [ -x build/src/app/lexideck ]; then
  cd data/sample && exec ../../build/src/app/lexideck "$@"
fi
echo "The program's screens are not built yet; the data tool is:"
build/src/tools/lexideck-dict --help
