#!/usr/bin/env bash
# The bytes lexideck sends a terminal while it waits at the menu: the program runs in tmux at
# 80x30 on the sample data, and everything it writes over 10 seconds of the menu's idle wait (the
# line animation) is recorded and reported as kilobytes a second, once as started locally and once
# with SSH_CONNECTION set, as over ssh. The goals are at most 16 KB/s, and 6 KB/s over ssh; the
# script exits 1 when a figure is over its goal.
#   bench/terminal_output.sh [build directory [TERM...]]     default: build, tmux-256color
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
types=("$@")
[ ${#types[@]} -gt 0 ] || types=(tmux-256color)
program=$(realpath "$build/src/app/lexideck")
seconds=${LEXIDECK_BENCH_SECONDS:-10}

work=$(mktemp -d)
socket="$work/tmux.socket"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp data/sample/* "$work/"
printf 'set -g default-terminal tmux-256color\nset -g status off\n' > "$work/tmux.conf"

status=0
for terminal_type in "${types[@]}"; do
  for over in local ssh; do
    if [ "$over" = ssh ]; then
      environment="SSH_CONNECTION='10.0.0.1 50000 10.0.0.2 22'"
      goal=6
    else
      environment="-u SSH_CONNECTION"
      goal=16
    fi
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -f "$work/output"
    tmux -S "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 30 -c "$work" -e LC_ALL=C.UTF-8 \
      "exec env $environment TERM='$terminal_type' '$program' --terminal"
    for _ in $(seq 100); do
      tmux -S "$socket" capture-pane -p | grep -q '5 - End' && break
      sleep 0.1
    done
    tmux -S "$socket" capture-pane -p | grep -q '5 - End' || { echo "the menu never showed" >&2; exit 2; }
    tmux -S "$socket" pipe-pane -o "cat > '$work/output'"
    sleep "$seconds"
    tmux -S "$socket" pipe-pane
    sleep 0.2
    bytes=$(stat -c %s "$work/output")
    if ! awk -v bytes="$bytes" -v seconds="$seconds" -v goal="$goal" -v term="$terminal_type" -v over="$over" 'BEGIN {
      rate = bytes / seconds / 1000
      printf "lexideck at the menu (TERM=%s, %s): %.1f KB/s to the terminal over %d s (%d bytes; goal at most %d KB/s)\n",
             term, over, rate, seconds, bytes, goal
      exit rate <= goal ? 0 : 1
    }'; then
      status=1
    fi
  done
done
exit $status
