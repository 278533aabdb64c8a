#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Speed figures of the demo's hosts. Builds first; needs xvfb for the window figures.
#   (a) headless: virtual seconds per wall second of the scene (target >= 2000)
#   (b) window host under Xvfb: CPU while the scene runs 20 s, in % of one core (target < 5);
#   (c) mixing: CPU of one minute of the tune at 45 kHz stereo (target < 1%) and the slowest
#       audio callback against its period
#   (d) the check of the output names for 100 and 1000 outputs (linear: about tenfold)
#   (e) bench/window_host.sh
#   BUILD_DIR picks the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon mix_bench music x_client_floor output_check_bench >/dev/null
with_xvfb=$PWD/scripts/with-xvfb.sh
cd "$build/data"
program=./silver-lagoon
ticks_per_s=$(getconf CLK_TCK)

# (a) The scene with no sound (CPU P60), 600 virtual seconds.
virtual_s=600
start_ns=$(date +%s%N)
status=0
"$program" --headless --keys "3 0" --stop-after "$virtual_s" >/dev/null || status=$?
end_ns=$(date +%s%N)
[ "$status" -eq 3 ] || { echo "headless run ended with status $status, not 3" >&2; exit 1; }
awk -v v="$virtual_s" -v ns="$((end_ns - start_ns))" 'BEGIN {
  printf "headless: %d virtual s in %.3f wall s = %.0f virtual s per wall s (target >= 2000)\n",
         v, ns / 1e9, v / (ns / 1e9) }'

# CPU time (user + system, all threads) of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# (b) The window host: set-up takes the first seconds; the scene is measured from 5 s to 25 s.
window_cpu() {
  local label=$1; shift
  env "$@" "$with_xvfb" \
    "$program" --keys "3 0" --scale 1 --stop-after 27 >/dev/null 2>&1 &
  local runner=$! pid=""  # env runs with-xvfb.sh in its place; the demo is its child
  for _ in $(seq 50); do
    pid=$(pgrep -n -P "$runner" -x silver-lagoon || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the window host did not start" >&2; wait "$runner" || true; return 1; }
  sleep 5
  local before; before=$(cpu_ticks "$pid")
  sleep 20
  local after; after=$(cpu_ticks "$pid")
  wait "$runner" || true
  awk -v t="$((after - before))" -v hz="$ticks_per_s" -v label="$label" 'BEGIN {
    printf "window (%s): %.1f%% of one core over 20 s of the scene at 640x480 (target < 5%%)\n",
           label, 100 * t / hz / 20 }'
}

if command -v Xvfb >/dev/null; then
  window_cpu "the renderer the host chooses"
  # For comparison: SDL's software renderer, two stretching passes and a full copy a retrace.
  window_cpu "SDL's software renderer" SDL_RENDER_DRIVER=software
else
  echo "window: skipped, Xvfb is not installed"
fi

# (c) The music kit mixing the tune as an audio callback would pull it.
../bench/mix_bench ORCHSTM.GDM 60
cd - >/dev/null

# (d) The check of the outputs' names: linear in their number.
"$build/bench/output_check_bench"

# (e) The window host's memory and CPU at each CPU class, Xvfb included.
bench/window_host.sh
