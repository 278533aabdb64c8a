#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host's resident memory and CPU under Xvfb, at each CPU class, no sound:
#   resident memory (VmRSS) after 10 s of the scene     target < 40 MiB without a GPU
#   CPU of the host and of Xvfb over the next 20 s      target < 2.5% of one core together
# Needs a build (BUILD_DIR, default build) and Xvfb. The figures are wall-clock ones: the
# window host sleeps while virtual time is ahead, so the run takes as long as it says.
# ROUNDS (default 3) rounds of the four classes, each round's lines, then each class's median:
# on a virtual machine one round of the same binary can read 0.8 points above the next.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
program=$PWD/$build/data/silver-lagoon
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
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
# Set-up takes about 3 s at every class; the scene's 10 s are over at 13 s.
for round in $(seq "$rounds"); do
for class in "1 slow" "2 486" "3 P60" "4 fast"; do
  set -- $class
  (cd "$build/data" && exec "$program" --keys "$1 0" --scale 1 --stop-after 40) >/dev/null 2>&1 &
  pid=$!
  sleep 13
  rss=$(rss_kib "$pid")
  host_before=$(cpu_ticks "$pid"); xvfb_before=$(cpu_ticks "$xvfb")
  sleep 20
  host_after=$(cpu_ticks "$pid"); xvfb_after=$(cpu_ticks "$xvfb")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v class="$2" -v rss="$rss" -v h="$((host_after - host_before))" \
      -v x="$((xvfb_after - xvfb_before))" -v hz="$ticks_per_s" -v round="$round" \
      -v results="$results" 'BEGIN {
    cpu = 100 * (h + x) / hz / 20
    printf "round %d, window at %-4s: %5.1f MiB resident; CPU %.2f%% of one core (host %.2f%%, Xvfb %.2f%%)\n",
           round, class, rss / 1024, cpu, 100 * h / hz / 20, 100 * x / hz / 20
    print class, rss / 1024, cpu >> results }'
done
done
# The median of the rounds, class by class (target < 2.5% of one core, < 40 MiB).
for class in slow 486 P60 fast; do
  awk -v class="$class" '$1 == class { print $2, $3 }' "$results" | sort -n -k2 |
    awk -v class="$class" '{ rss[NR] = $1; cpu[NR] = $2 }
      END { m = int((NR + 1) / 2); printf "median of %d, window at %-4s: %5.1f MiB resident; CPU %.2f%% of one core (%.2f to %.2f)\n",
                   NR, class, rss[m], cpu[m], cpu[1], cpu[NR] }'
done
