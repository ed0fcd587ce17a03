#!/usr/bin/env bash
# The web page end to end: builds it with scripts/web.sh (into BUILD_DIR), then drives it in
# headless chromium (browser_test.py). Exits 77, a skip, where emscripten, chromium, its driver
# or Debian's selenium are missing.
#
#   browser_test.sh SOURCE_DIR BUILD_DIR CANVAS_TEXT LEXIDECK_DICT
set -euo pipefail
source_dir=$1
build_dir=$2
canvas_text=$3
data_tool=$4

skip() {
  echo "SKIPPED: $1" >&2
  exit 77
}
command -v em++ >/dev/null || skip "em++ not found (Debian: emscripten, node-acorn)"
[ -d /usr/share/nodejs/acorn ] || skip "acorn not found for em++ (Debian: node-acorn)"
command -v chromium >/dev/null || skip "chromium not found (Debian: chromium)"
[ -x /usr/bin/chromedriver ] || skip "/usr/bin/chromedriver not found (Debian: chromium-driver)"
/usr/bin/python3 -c 'import selenium' 2>/dev/null ||
  skip "selenium not importable by /usr/bin/python3 (Debian: python3-selenium)"

"$source_dir/scripts/web.sh" --werror --build-dir "$build_dir" --data-tool "$data_tool"
exec /usr/bin/python3 "$source_dir/tests/web/browser_test.py" "$build_dir/page" "$canvas_text" \
  "$data_tool" "$source_dir/data/sample"
