#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The CPU of a run being studied, in % of one core, the display's server included: the window
# face with its Xvfb, the terminal face with the tmux server that holds its pseudo-terminal.
# In the scene (SB16 set-up, the music mixed for SDL's dummy audio driver, which wakes as a
# sound card would), each for SPAN_S seconds of wall time (default 20):
#   at 1x with the inspector closed
#   at 1x with the inspector open         target: within 1 point of closed
#   paused                                target: under 0.5% of one core
# The keys go in as a user types them: xdotool into the window (Ctrl+O, Ctrl+Space), tmux
# send-keys into the terminal (Ctrl+A then o, Ctrl+A then Space).
# Needs a build (BUILD_DIR, default build), Xvfb and xdotool for the window, tmux for the terminal.
# FACES picks the faces (default "window terminal").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
span_s=${SPAN_S:-20}
program=$PWD/$build/data/silver-lagoon
data=$PWD/$build/data
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
ticks_per_s=$(getconf CLK_TCK)
. tests/support/x_server.sh
work=$(mktemp -d)
x_server_pid=
pid=
tmux_socket=$work/tmux
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$x_server_pid" ]; then stop_x_server; fi
  if [ -S "$tmux_socket" ]; then tmux -S "$tmux_socket" kill-server 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

set_up="3 5 9 8 7 3"
scene_settle_s=8  # the set-up, the music's start and the glyph capture are over by then
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME LABEL PROGRAM_PID SERVER_PID SERVER_NAME: the CPU of both over SPAN_S; prints
# LABEL's line and keeps "NAME CPU" in the results.
results=$work/results
measure() {
  local name=$1 label=$2 program_pid=$3 server_pid=$4 server_name=$5
  local program_before server_before
  program_before=$(cpu_ticks "$program_pid"); server_before=$(cpu_ticks "$server_pid")
  sleep "$span_s"
  awk -v name="$name" -v label="$label" -v p="$(($(cpu_ticks "$program_pid") - program_before))" \
      -v s="$(($(cpu_ticks "$server_pid") - server_before))" -v hz="$ticks_per_s" -v span="$span_s" \
      -v server="$server_name" -v results="$results" 'BEGIN {
    cpu = 100 * (p + s) / hz / span
    printf "%-32s %6.2f%% of one core (program %.2f, %s %.2f)\n", label ":", cpu, 100 * p / hz / span,
           server, 100 * s / hz / span
    print name, cpu >> results }'
}
figure() { awk -v name="$1" '$1 == name { cpu = $2 } END { print cpu }' "$results"; }
# judge FACE: the three figures of FACE beside their targets.
judge() {
  local face=$1
  awk -v closed="$(figure "$face-closed")" -v open="$(figure "$face-open")" 'BEGIN {
    printf "   target: within 1 point of closed (%.2f above): %s\n", open - closed,
           (open - closed <= 1 ? "met" : "MISSED") }'
}
judge_paused() {
  awk -v paused="$(figure "$1-paused")" 'BEGIN {
    printf "   target: under 0.5%%: %s\n", (paused < 0.5 ? "met" : "MISSED") }'
}

# The window on an Xvfb of its own.
window() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "window: skipped, Xvfb or xdotool is not installed"
    return
  fi
  start_x_server "$work" || { echo "Xvfb did not start" >&2; exit 1; }
  (cd "$work" && SDL_AUDIODRIVER=dummy exec "$program" --data-dir "$data" --keys "$set_up" --scale 1 \
     --stop-after 600) >/dev/null 2>&1 &
  pid=$!
  local tries=0
  until xdotool search --onlyvisible --name '^Silver Lagoon$' windowfocus --sync >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the window did not show" >&2; exit 1; }
    sleep 0.1
  done
  sleep "$scene_settle_s"
  measure window-closed "window, 1x, inspector closed" "$pid" "$x_server_pid" Xvfb
  xdotool key ctrl+o; sleep 1
  measure window-open "window, 1x, inspector open" "$pid" "$x_server_pid" Xvfb
  judge window
  xdotool key ctrl+o ctrl+space; sleep 1
  measure window-paused "window, paused" "$pid" "$x_server_pid" Xvfb
  judge_paused window
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  stop_x_server; x_server_pid=
}

# The terminal: a tmux pane of 160x50 cells in 24-bit colour, half blocks.
terminal() {
  if ! command -v tmux >/dev/null; then
    echo "terminal: skipped, tmux is not installed"
    return
  fi
  tmux -S "$tmux_socket" -f /dev/null new-session -d -s study -x 160 -y 50 -e COLORTERM=truecolor \
    "cd '$work' && SDL_AUDIODRIVER=dummy exec '$program' --terminal --data-dir '$data' --keys '$set_up' --stop-after 600"
  local server_pid
  server_pid=$(tmux -S "$tmux_socket" display-message -p -t study '#{pid}')
  pid=$(tmux -S "$tmux_socket" display-message -p -t study '#{pane_pid}')
  sleep "$scene_settle_s"
  measure terminal-closed "terminal, 1x, inspector closed" "$pid" "$server_pid" tmux
  tmux -S "$tmux_socket" send-keys -t study C-a o; sleep 1
  measure terminal-open "terminal, 1x, inspector open" "$pid" "$server_pid" tmux
  judge terminal
  tmux -S "$tmux_socket" send-keys -t study C-a o C-a Space; sleep 1
  measure terminal-paused "terminal, paused" "$pid" "$server_pid" tmux
  judge_paused terminal
  kill "$pid" 2>/dev/null || true; pid=
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
}

for face in ${FACES:-window terminal}; do
  case "$face" in
    window | terminal) "$face" ;;
    *) echo "no such face: $face (window or terminal)" >&2; exit 2 ;;
  esac
done
