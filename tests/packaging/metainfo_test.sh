#!/usr/bin/env bash
# The AppStream entry validates (offline, pedantic hints included), is named for its id, names the
# desktop entry the installation has, and shows screenshots that docs/screenshots holds.
#   metainfo_test.sh METAINFO DESKTOP_FILE SCREENSHOT_DIR
set -euo pipefail
metainfo=$1
desktop=$2
screenshots=$3
fail() {
  echo "metainfo_test: $*" >&2
  exit 1
}
command -v appstreamcli >/dev/null || { echo "metainfo_test: appstreamcli is missing"; exit 77; }
report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $report"
# Validation passes with hints; none are wanted.
if grep -qE '^ *[EWIP]: ' <<<"$report"; then fail "appstreamcli validate: $report"; fi

id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named for its id $id"
launchable=$(sed -n 's|^ *<launchable type="desktop-id">\(.*\)</launchable>$|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$desktop")" ] || fail "launchable $launchable, desktop entry $(basename "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
grep -qF "<icon type=\"stock\">$icon</icon>" "$metainfo" || fail "not the desktop entry's icon $icon"
images=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
[ "$(wc -l <<<"$images")" -ge 4 ] || fail "fewer than four screenshots: $images"
while IFS= read -r url; do
  [[ $url == https://* ]] || fail "a screenshot not on https: $url"
  [ -f "$screenshots/$(basename "$url")" ] || fail "no $(basename "$url") in $screenshots"
done <<<"$images"
grep -q '<description>' "$metainfo" || fail "no description"
echo "metainfo_test: passed"
