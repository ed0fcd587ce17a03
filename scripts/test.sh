#!/usr/bin/env bash
# The whole test suite: installs what it needs, configures, builds and runs every test.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   the same under AddressSanitizer and UBSan, in build-sanitize/
#   scripts/test.sh --clang      the same built by clang, in build-clang/
# Every build treats warnings as errors, so both compilers hold the code warning-free.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build
options=(-DCMAKE_BUILD_TYPE=Release -DLEXIDECK_WERROR=ON)
case "${1:-}" in
  --sanitize)
    build=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=Debug -DLEXIDECK_SANITIZE=ON -DLEXIDECK_BENCH=OFF -DLEXIDECK_WERROR=ON
             -DLEXIDECK_WEB_TEST=OFF)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  --clang)
    build=build-clang
    options=(-DCMAKE_BUILD_TYPE=Release -DLEXIDECK_BENCH=OFF -DLEXIDECK_WERROR=ON
             -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLEXIDECK_WEB_TEST=OFF)
    ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--sanitize | --clang]" >&2; exit 2 ;;
esac

cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
# The web page (where emscripten is installed) is built before the tests run, so its compiling
# does not crowd the tests that run side by side; its test builds it again, finding it done.
if [ "$build" = build ] && command -v em++ >/dev/null && [ -d /usr/share/nodejs/acorn ]; then
  scripts/web.sh --werror --build-dir "$build/web" --data-tool "$build/src/tools/lexideck-dict"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
