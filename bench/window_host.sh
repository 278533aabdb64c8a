#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host's resident memory and CPU under Xvfb, at each CPU class, no sound:
#   resident memory (VmRSS) after 10 s of the scene     target < 40 MiB without a GPU
#   CPU of the host and of Xvfb over the next 20 s      target < 2.5% of one core together
# Needs a build (BUILD_DIR, default build) and Xvfb. The figures are wall-clock ones: the
# window host sleeps while virtual time is ahead, so the run takes as long as it says.
# ROUNDS (default 3) rounds of the four classes, each round's lines, then each class's median:
# on a virtual machine one round of the same binary can read 0.8 points above the next.
# Each round starts with x_client_floor on the same Xvfb, an X client that only puts one small
# rectangle 60 times a second: what the wake-ups alone cost on this machine at that time. The
# window host's figure less the round's floor is what its pictures cost.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
program=$PWD/$build/data/silver-lagoon
floor_client=$PWD/$build/bench/x_client_floor
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
[ -x "$floor_client" ] || { echo "no $floor_client: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "window: skipped, Xvfb is not installed"; exit 0; }
ticks_per_s=$(getconf CLK_TCK)
folder=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$folder"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.05; done
[ -s "$folder/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$folder/display")"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

rounds=${ROUNDS:-3}
results=$folder/results
# measure ROUND NAME PID SETTLE_S FLOOR: waits SETTLE_S, reads the resident memory, then the CPU
# of PID and Xvfb over 20 s; prints the round's line and keeps "NAME MiB CPU above-FLOOR".
measure() {
  local round=$1 name=$2 pid=$3 settle=$4 floor=$5
  sleep "$settle"
  local rss host_before xvfb_before host_after xvfb_after
  rss=$(rss_kib "$pid")
  host_before=$(cpu_ticks "$pid"); xvfb_before=$(cpu_ticks "$xvfb")
  sleep 20
  host_after=$(cpu_ticks "$pid"); xvfb_after=$(cpu_ticks "$xvfb")
  awk -v name="$name" -v rss="$rss" -v h="$((host_after - host_before))" -v floor="$floor" \
      -v x="$((xvfb_after - xvfb_before))" -v hz="$ticks_per_s" -v round="$round" \
      -v results="$results" 'BEGIN {
    cpu = 100 * (h + x) / hz / 20
    if (name == "floor") {
      printf "round %d, X client floor : %15s CPU %.2f%% of one core (client %.2f%%, Xvfb %.2f%%)\n",
             round, "", cpu, 100 * h / hz / 20, 100 * x / hz / 20
    } else {
      printf "round %d, window at %-4s: %5.1f MiB resident; CPU %.2f%% of one core (host %.2f%%, Xvfb %.2f%%; %.2f above the floor)\n",
             round, name, rss / 1024, cpu, 100 * h / hz / 20, 100 * x / hz / 20, cpu - floor
    }
    print name, rss / 1024, cpu, cpu - floor >> results }'
}
# The floor needs no set-up; the host's takes about 3 s at every class, and the scene's 10 s
# are over at 13 s.
for round in $(seq "$rounds"); do
  "$floor_client" 25 &
  pid=$!
  measure "$round" floor "$pid" 3 0
  wait "$pid" || { echo "x_client_floor failed" >&2; exit 1; }
  floor=$(awk '$1 == "floor" { cpu = $3 } END { print cpu }' "$results")  # this round's
  for class in "1 slow" "2 486" "3 P60" "4 fast"; do
    set -- $class
    (cd "$build/data" && exec "$program" --keys "$1 0" --scale 1 --stop-after 40) >/dev/null 2>&1 &
    pid=$!
    measure "$round" "$2" "$pid" 13 "$floor"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
done
# The median of the rounds, class by class (target < 2.5% of one core, < 40 MiB).
median() {  # median NAME COLUMN: of that column of NAME's lines
  awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
read -r floor_median floor_low floor_high <<<"$(median floor 3)"
printf "median of %d, X client floor : %15s CPU %.2f%% of one core (%.2f to %.2f)\n" \
       "$rounds" "" "$floor_median" "$floor_low" "$floor_high"
for class in slow 486 P60 fast; do
  read -r rss _ _ <<<"$(median "$class" 2)"
  read -r cpu low high <<<"$(median "$class" 3)"
  read -r above above_low above_high <<<"$(median "$class" 4)"
  printf "median of %d, window at %-4s: %5.1f MiB resident; CPU %.2f%% of one core (%.2f to %.2f); %.2f above the floor (%.2f to %.2f)\n" \
         "$rounds" "$class" "$rss" "$cpu" "$low" "$high" "$above" "$above_low" "$above_high"
done
