#!/usr/bin/env bash
# The CPU lexideck uses while it waits at the menu in a terminal: the program runs in tmux at
# 80x30 on the sample data, and its processor time over 10 seconds of the menu's idle wait (the
# line animation included) is reported as a share of one core. The goal is under 2%; the
# script exits 1 when the figure is over it.
#   bench/terminal_cpu.sh [build directory [TERM]]     default: build, tmux-256color
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
terminal_type=${2:-tmux-256color}
program=$(realpath "$build/src/app/lexideck")
seconds=10
goal_percent=2

work=$(mktemp -d)
socket="$work/tmux.socket"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp data/sample/* "$work/"
printf 'set -g default-terminal tmux-256color\nset -g status off\n' > "$work/tmux.conf"

tmux -S "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 30 -c "$work" -e LC_ALL=C.UTF-8 \
  "TERM='$terminal_type' exec '$program' --terminal"
for _ in $(seq 100); do
  tmux -S "$socket" capture-pane -p | grep -q '5 - End' && break
  sleep 0.1
done
tmux -S "$socket" capture-pane -p | grep -q '5 - End' || { echo "the menu never showed" >&2; exit 2; }
pid=$(tmux -S "$socket" display-message -p '#{pane_pid}')

# Time on the processor in nanoseconds, from the scheduler's own accounting.
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }
start=$(cpu_ns)
sleep "$seconds"
end=$(cpu_ns)

awk -v used="$((end - start))" -v seconds="$seconds" -v goal="$goal_percent" -v term="$terminal_type" 'BEGIN {
  percent = used / (seconds * 1e9) * 100
  printf "lexideck at the menu in a terminal (TERM=%s): %.2f%% of one core over %d s (%.0f ms; goal under %d%%)\n",
         term, percent, seconds, used / 1e6, goal
  exit percent < goal ? 0 : 1
}'
