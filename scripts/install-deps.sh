#!/usr/bin/env bash
# Installs the Debian packages Lexideck needs; only the missing ones, so a machine that has them
# all is left alone.
#   scripts/install-deps.sh          everything building, testing, packaging and the web page need
#   scripts/install-deps.sh --run    only what building and running the two programs needs, and
#                                    the demo's FreeDict pair (scripts/run.sh)
set -euo pipefail

# The two programs: a compiler, CMake and Ninja, the display libraries (ncursesw, SDL2), zlib,
# libpng for the icon the build draws, the console font the build embeds, and the FreeDict
# English-Dutch pair the demo is made from.
run_packages=(
  g++ cmake ninja-build pkg-config
  zlib1g-dev libpng-dev libncurses-dev libsdl2-dev
  console-data console-setup-linux
  dict-freedict-eng-nld dict-freedict-nld-eng
)
# The tests, the benchmarks, the Debian package's checks, the other compilers and the web page.
test_packages=(
  build-essential clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux xvfb xdotool x11-apps x11-utils
  dict-freedict-deu-eng dict-freedict-eng-deu dict-freedict-fra-eng dict-freedict-eng-fra
  ripgrep desktop-file-utils appstream lintian locales util-linux man-db groff-base dpkg-dev file
  emscripten node-acorn chromium chromium-driver python3-selenium
  g++-multilib lib32z1-dev
)

case ${1:-} in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--run]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
