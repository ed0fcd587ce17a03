#!/usr/bin/env bash
# Smoke test of the window on a real X server: starts `lexideck --window --scale 1` on the demo
# data under an Xvfb of its own, dumps the window and checks the frame line and the title's
# pixels, presses 5 and checks that the exit picture reaches the standard output and the program
# ends with status 0.
#   xvfb_smoke.sh LEXIDECK MENU_CHECK DATA_DIR
# Exit status 77 (skipped) when Xvfb, xdotool or xwd is missing. Every wait is bounded.
set -uo pipefail

lexideck=$1 menu_check=$2 data=$3
for tool in Xvfb xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/stdout "$work"/stderr "$work"/xvfb.log; do
    [ -s "$f" ] && { echo "--- ${f##*/}"; cat "$f"; }
  done
  exit 1
}

# Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

(cd "$data" && exec timeout 60 "$lexideck" --window --scale 1) \
  </dev/null >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Lexideck$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "lexideck ended before its window opened"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled Lexideck"

# The first frames may still be on their way: look again until the menu is there.
shown=no
for _ in $(seq 50); do
  if xwd -silent -id "$window" >"$work/window.xwd" 2>/dev/null &&
     "$menu_check" "$work/window.xwd" >"$work/check" 2>&1; then
    shown=yes
    break
  fi
  sleep 0.2
done
[ "$shown" = yes ] || fail "the window does not show the frame line and title: $(cat "$work/check")"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers 5 || fail "xdotool could not press 5"

status=""
for _ in $(seq 100); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    status=$?
    program_pid=""
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "lexideck did not end after 5"
[ "$status" -eq 0 ] || fail "lexideck ended with status $status"

for text in "Lexi deck - 1" "ORVANEX-LABS" "See you later" "▓▓▓▓▓▓▓▓▓▓"; do
  grep -qF -- "$text" "$work/stdout" || fail "the exit picture on the standard output lacks \"$text\""
done
[ "$(wc -l <"$work/stdout")" -ge 22 ] || fail "the exit picture has fewer than 22 lines"
echo "ok: window $window showed the menu; the exit picture reached the standard output"
