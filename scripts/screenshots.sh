#!/usr/bin/env bash
# Makes the screenshots of the window in docs/screenshots again: menu.png, result.png (the
# lookup of "house"), help.png and exit.png. Runs the program in its window on SDL's offscreen
# driver (no display server needed) on the demo data, with a scripted session.
#   scripts/screenshots.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target window_screenshots

case $build in
  /*) tool=$build/tests/window/window_screenshots ;;
  *) tool=$root/$build/tests/window/window_screenshots ;;
esac
out="$root/docs/screenshots"
mkdir -p "$out"
cd data/sample
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  timeout 60 "$tool" "$out"
