#!/usr/bin/env bash
# Smoke test of the window on a real X server: starts `lexideck --window --scale 1` on the demo
# data under an Xvfb of its own, dumps the window and checks the frame line and the title's
# pixels, presses 5 and checks that the window stays, titled to say a key closes it, showing the
# exit picture, and that the picture reaches the standard output; a key then ends the program
# with status 0. With --no-linger, 5 ends it at once.
#   xvfb_smoke.sh LEXIDECK MENU_CHECK DATA_DIR
# Exit status 77 (skipped) when Xvfb, xdotool or xwd is missing. Every wait is bounded, and
# generously: the suite runs in parallel on loaded machines, where a step can take seconds.
# Output of the X tools is looked at whole, never through `| grep -q`: grep leaving at the first
# match would kill a tool still writing (SIGPIPE) and fail the pipeline under pipefail.
set -uo pipefail

lexideck=$1 menu_check=$2 data=$3
for tool in Xvfb xdotool xwd xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

# Seconds any one step may take before the test gives up on it.
patience=60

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
  if [ -n "${DISPLAY:-}" ] && command -v xwininfo >/dev/null; then
    echo "--- windows"; xwininfo -root -tree 2>&1 | grep -v '^$' | head -n 20
  fi
  [ -n "$program_pid" ] && { kill -0 "$program_pid" 2>/dev/null && echo "(lexideck still runs)" || echo "(lexideck has ended)"; }
  for f in "$work"/stdout "$work"/stderr "$work"/xvfb.log; do
    [ -s "$f" ] && { echo "--- ${f##*/}"; cat "$f"; }
  done
  exit 1
}

# Xvfb picks a free display number and writes it to fd 3.
# -noreset: the server would otherwise reset, refusing connections for a moment, each time its
# last client (a probe below) goes.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ]; do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ]; do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no connections"
# X11 and nothing else: were it out of reach, SDL would try other drivers and open the window
# where this test cannot see it.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

# Under AddressSanitizer: the OpenGL driver the window tries leaves allocations behind at exit
# that are not the program's (the unit tests look for the program's own leaks).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start() {
  # The exit picture reaches the standard output in the locale's characters: UTF-8, to look for.
  (cd "$data" && LC_ALL=C.UTF-8 exec timeout $((4 * patience)) "$lexideck" --window --scale 1 "$@") \
    </dev/null >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
}

# Sets `status` to the program's once it has ended; empty when it still runs after `patience`.
wait_for_end() {
  status=""
  local deadline=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      status=$?
      program_pid=""
      return
    fi
    sleep 0.1
  done
}

start

# The window may take a moment to appear and its first frames to arrive: look again until the
# menu is there (on a loaded machine that can take a few seconds).
window="" shown=no
echo "no window titled Lexideck" >"$work/check"
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "lexideck ended before it showed the menu"
  window=$(xdotool search --onlyvisible --name '^Lexideck$' 2>/dev/null | head -n 1)
  if [ -n "$window" ] && xwd -silent -id "$window" >"$work/window.xwd" 2>"$work/check" &&
     "$menu_check" "$work/window.xwd" >"$work/check" 2>&1; then
    shown=yes
    break
  fi
  sleep 0.2
done
[ "$shown" = yes ] || fail "the window does not show the frame line and title: $(cat "$work/check")"

icon=$(xprop -id "$window" _NET_WM_ICON 2>&1)
grep -qF 'Icon (64 x 64)' <<<"$icon" || fail "the window gives the desktop no 64x64 icon: $(head -n 3 <<<"$icon")"

timeout "$patience" xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers 5 || fail "xdotool could not press 5"

# The window stays on the exit picture, and says how to close it.
held=no
echo "no window titled for closing" >"$work/check"
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "lexideck closed its window at once after 5"
  title=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)
  if grep -qF '= "Lexideck - press any key to close"' <<<"$title" &&
     xwd -silent -id "$window" >"$work/exit.xwd" 2>"$work/check" &&
     "$menu_check" "$work/exit.xwd" exit >"$work/check" 2>&1; then
    held=yes
    break
  fi
  sleep 0.1
done
[ "$held" = yes ] || fail "the window does not hold the exit picture: $(cat "$work/check")"
[ "$(xwininfo -id "$window" | sed -n 's/.*Map State: *//p')" = IsViewable ] ||
  fail "the window is no longer mapped"

# It shows the text cursor where the program left it, on row 23 under the picture, blinking: seen
# on at one capture and off at another.
cursor_on=no
cursor_off=no
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ] && { [ "$cursor_on" = no ] || [ "$cursor_off" = no ]; }; do
  if xwd -silent -id "$window" >"$work/cursor.xwd" 2>/dev/null; then
    if "$menu_check" "$work/cursor.xwd" cursor 23 >"$work/check" 2>&1; then
      cursor_on=yes
    else
      cursor_off=yes
    fi
  fi
  sleep 0.05
done
[ "$cursor_on" = yes ] || fail "the held exit picture shows no cursor on row 23: $(cat "$work/check")"
[ "$cursor_off" = yes ] || fail "the held exit picture's cursor does not blink"

xdotool key --clearmodifiers space || fail "xdotool could not press space"
wait_for_end
[ -n "$status" ] || fail "lexideck did not end after a key at the exit picture"
[ "$status" -eq 0 ] || fail "lexideck ended with status $status"

for text in "Lexi deck - 1" "ORVANEX-LABS" "See you later" "▓▓▓▓▓▓▓▓▓▓"; do
  grep -qF -- "$text" "$work/stdout" || fail "the exit picture on the standard output lacks \"$text\""
done
[ "$(wc -l <"$work/stdout")" -ge 22 ] || fail "the exit picture has fewer than 22 lines"

# For scripts: the window goes with the program.
start --no-linger
window=""
deadline=$((SECONDS + patience))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "lexideck --no-linger ended before it showed the menu"
  window=$(xdotool search --onlyvisible --name '^Lexideck$' 2>/dev/null | head -n 1)
  if [ -n "$window" ] && xwd -silent -id "$window" >"$work/window.xwd" 2>/dev/null &&
     "$menu_check" "$work/window.xwd" >/dev/null 2>&1; then
    break
  fi
  window=""
  sleep 0.2
done
[ -n "$window" ] || fail "lexideck --no-linger showed no menu"
timeout "$patience" xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers 5 || fail "xdotool could not press 5"
wait_for_end
[ -n "$status" ] || fail "lexideck --no-linger did not end after 5"
[ "$status" -eq 0 ] || fail "lexideck --no-linger ended with status $status"
grep -qF -- "See you later" "$work/stdout" || fail "--no-linger: no exit picture on the standard output"

echo "ok: window $window showed the menu and held the exit picture until a key; the exit picture reached the standard output"
