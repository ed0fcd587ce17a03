#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lexideck need; only the missing
# ones, so a machine that has them all is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libncurses-dev libsdl2-dev
  console-data console-setup-linux
  tmux xvfb xdotool x11-apps x11-utils
  dict-freedict-eng-nld dict-freedict-nld-eng
  dict-freedict-deu-eng dict-freedict-eng-deu dict-freedict-fra-eng dict-freedict-eng-fra
  ripgrep desktop-file-utils locales util-linux man-db groff-base dpkg-dev file
  emscripten node-acorn chromium chromium-driver python3-selenium
  g++-multilib lib32z1-dev
)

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
