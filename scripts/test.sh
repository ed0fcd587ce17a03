#!/usr/bin/env bash
# The whole test suite: installs what it needs, configures, builds and runs every test.
#   scripts/test.sh              the normal build, in build/, then the portable tests built for
#                                the web (by em++, run by node), in build-wasm/
#   scripts/test.sh --sanitize   the same under AddressSanitizer and UBSan, in build-sanitize/
#   scripts/test.sh --clang      the same built by clang, in build-clang/
#   scripts/test.sh --wasm       only the portable tests built for the web, in build-wasm/
#   scripts/test.sh --32         the portable tests and the data tool's built for 32-bit x86, in
#                                build-32/
#   scripts/test.sh --tsan       the tests whose code runs on several threads under ThreadSanitizer, in
#                                build-tsan/
# The portable tests are those that need no display library: the field reader, the console, the
# screens on the headless display, the web page's rules (tests/CMakeLists.txt). A build where a
# size_t or a pointer is 32 bits wide, as the web page's is, runs them as the native one does.
# Every build treats warnings as errors, so both compilers hold the code warning-free.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

mode=${1:-}
build=build
options=(-DCMAKE_BUILD_TYPE=Release -DLEXIDECK_WERROR=ON -DLEXIDECK_BENCH=ON)
tests=()
case "$mode" in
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
  --32)
    build=build-32
    options=(-DCMAKE_BUILD_TYPE=Release -DLEXIDECK_WERROR=ON -DLEXIDECK_PORTABLE_TESTS=ON
             -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake")
    ;;
  --tsan)
    build=build-tsan
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXIDECK_TSAN=ON -DLEXIDECK_BENCH=OFF
             -DLEXIDECK_WERROR=ON -DLEXIDECK_WEB_TEST=OFF)
    # The tests whose code runs on more than one thread: the field reader's (files written by
    # another thread while they are read), the screens' lookups, the data tool's lookups and
    # checks.
    tests=(fieldfile_test app_dictionary_search_test app_scan_lines_test app_routes_test
           lexideck_dict_test tool_process_test)
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ;;
  --wasm|"") ;;
  *) echo "usage: scripts/test.sh [--sanitize | --clang | --wasm | --32 | --tsan]" >&2; exit 2 ;;
esac

# The portable tests built by em++ and run by node, where emscripten is installed.
wasm_tests() {
  if ! command -v em++ >/dev/null || [ ! -d /usr/share/nodejs/acorn ]; then
    echo "test.sh: em++ or acorn not found: the web build's tests are not run" >&2
    [ "$mode" = --wasm ] && exit 1
    return 0
  fi
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  cmake -S . -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXIDECK_WERROR=ON \
    -DLEXIDECK_PORTABLE_TESTS=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/web-toolchain.cmake"
  cmake --build build-wasm
  ctest --test-dir build-wasm --output-on-failure -j "$(nproc)" --timeout 600
}

if [ "$mode" = --wasm ]; then
  wasm_tests
  exit 0
fi

# The tests on, whatever an earlier configuration of the same directory chose (scripts/run.sh
# makes build/ with the programs alone).
cmake -S . -B "$build" -G Ninja "${options[@]}" -DLEXIDECK_TESTS=ON
if [ ${#tests[@]} -gt 0 ]; then
  cmake --build "$build" --target "${tests[@]}"
  # Each test executable's cases, by the names ctest gives them.
  pattern=$(printf '%s|' "${tests[@]}")
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 \
    -L "^(${pattern%|})\$"
  exit 0
fi
cmake --build "$build"
# The web page (where emscripten is installed) is built before the tests run, so its compiling
# does not crowd the tests that run side by side; its test builds it again, finding it done.
if [ "$build" = build ] && command -v em++ >/dev/null && [ -d /usr/share/nodejs/acorn ]; then
  scripts/web.sh --werror --build-dir "$build/web" --data-tool "$build/src/tools/lexideck-dict"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
if [ "$build" = build ]; then
  wasm_tests
fi
