#!/usr/bin/env bash
# Builds Lexideck for the web into build-web/ (Debian's emscripten): the page, the program
# compiled to WebAssembly and the demo data packed beside it, all in build-web/page/.
#
#   scripts/web.sh [--serve [PORT]] [--build-dir DIR] [--data DIR] [--data-tool LEXIDECK_DICT]
#                  [--werror]
#
# --serve       afterwards serves the page on http://127.0.0.1:PORT/ (default 8000) with
#               Python's http.server, on this machine only
# --build-dir   where to build (default build-web/ in the checkout)
# --data        the data the page starts on (default: the demo data scripts/make-demo.sh builds
#               into BUILD_DIR/demo)
# --data-tool   the built lexideck-dict the demo data are imported with (default: build/'s);
#               without one the demo is the small sample set
# --werror      compiler warnings are errors (the test command's setting)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-web"
data=""
tool=""
serve=no
port=8000
werror=OFF

while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=yes
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    --build-dir) build=$2; shift ;;
    --data) data=$2; shift ;;
    --data-tool) tool=$2; shift ;;
    --werror) werror=ON ;;
    *) echo "usage: scripts/web.sh [--serve [PORT]] [--build-dir DIR] [--data DIR]" \
         "[--data-tool LEXIDECK_DICT] [--werror]" >&2
       exit 2 ;;
  esac
  shift
done

if ! command -v em++ >/dev/null; then
  echo "web.sh: em++ not found: install Debian's emscripten and node-acorn (scripts/install-deps.sh)" >&2
  exit 3
fi
# Debian's em++ finds acorn, the parser it runs on its output, only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ -z "$data" ]; then
  # Made afresh each time, but a file that came out the same is left alone: the page is linked
  # again only when its data changed.
  data="$build/demo"
  fresh="$build/demo.new"
  rm -rf "$fresh"
  if [ -n "$tool" ]; then
    "$root/scripts/make-demo.sh" "$fresh" "$tool"
  else
    "$root/scripts/make-demo.sh" "$fresh"
  fi
  mkdir -p "$data"
  for file in "$fresh"/*; do
    cmp -s "$file" "$data/$(basename "$file")" || cp "$file" "$data/"
  done
  rm -rf "$fresh"
fi
data=$(cd "$data" && pwd)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web-toolchain.cmake" -DLEXIDECK_WEB_DATA="$data" \
  -DLEXIDECK_WERROR="$werror" >/dev/null
cmake --build "$build"
echo "web.sh: the page is in $build/page"

if [ "$serve" = yes ]; then
  echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl-C ends)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/page"
fi
