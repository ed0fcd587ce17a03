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
# --data-tool   the built lexideck-dict the demo data are imported with (default: build/'s;
#               where there is none and Debian's FreeDict dictionaries are installed, it is
#               built first, into BUILD_DIR/native)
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

# A port taken by another server is said before the build, not after it.
if [ "$serve" = yes ]; then
  if ! python3 - "$port" <<'PY'
import socket, sys
with socket.socket() as probe:
    try:
        probe.bind(('127.0.0.1', int(sys.argv[1])))
    except OSError as error:
        sys.exit('web.sh: cannot serve on 127.0.0.1:%s: %s (choose another: --serve PORT)'
                 % (sys.argv[1], error.strerror))
PY
  then
    exit 2
  fi
fi

if ! command -v em++ >/dev/null; then
  echo "web.sh: em++ not found: install Debian's emscripten and node-acorn (scripts/install-deps.sh)" >&2
  exit 3
fi
# Debian's em++ finds acorn, the parser it runs on its output, only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

mkdir -p "$build"
build=$(cd "$build" && pwd)

# The demo is imported from FreeDict by the native data tool: on a fresh clone, built here.
dictd=${LEXIDECK_DICTD_DIR:-/usr/share/dictd}
if [ -z "$data" ] && [ -z "$tool" ] && [ -r "$dictd/freedict-eng-nld.index" ] &&
   [ -r "$dictd/freedict-nld-eng.index" ]; then
  for candidate in "$root/build/src/tools/lexideck-dict" "$build/native/src/tools/lexideck-dict"; do
    if [ -x "$candidate" ]; then
      tool=$candidate
      break
    fi
  done
  if [ -z "$tool" ]; then
    echo "web.sh: building the data tool (lexideck-dict) for the FreeDict demo into $build/native"
    if cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DLEXIDECK_BENCH=OFF -DLEXIDECK_WEB_TEST=OFF >/dev/null &&
       cmake --build "$build/native" --target lexideck-dict; then
      tool="$build/native/src/tools/lexideck-dict"
    else
      echo "web.sh: the data tool could not be built (scripts/install-deps.sh installs what" \
        "it needs); the demo is the small sample set" >&2
    fi
  fi
fi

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
