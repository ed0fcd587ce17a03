#!/usr/bin/env bash
# Makes the screenshots of the window in docs/screenshots again: menu.png, result.png (the
# lookup of "house"), help.png and exit.png. Runs the program in its window on SDL's offscreen
# driver (no display server needed) on the demo data scripts/run.sh shows (the FreeDict
# English-Dutch pair, as the build makes it in BUILD_DIR/demo), with a scripted session.
#   scripts/screenshots.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DLEXIDECK_TESTS=ON >/dev/null
cmake --build "$build" --target window_screenshots lexideck_demo

case $build in
  /*) tool=$build/tests/window/window_screenshots ;;
  *) tool=$root/$build/tests/window/window_screenshots ;;
esac
out="$root/docs/screenshots"
mkdir -p "$out"
cd "$build/demo"
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  timeout 60 "$tool" "$out"
