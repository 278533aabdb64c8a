#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a seek costs. A seek back replays the run from power-on, unseen and with the music
# counted rather than mixed, up to the moment sought; a seek forward runs on the same way. Both
# cost what `--start-at T` costs before its first frame, which this times for T = 1, 10 and 60
# virtual minutes, with the SB16's music and with none, beside the program's start-up alone
# (`--stop-after 0`). Targets: under 0.2 s for 10 minutes. BUILD_DIR picks the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon >/dev/null
cd "$build/data"
rounds=${ROUNDS:-5}

# The median wall time of a command over the rounds, in seconds.
median_s() {
  local times=()
  for _ in $(seq "$rounds"); do
    local start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    times+=($(( $(date +%s%N) - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'
}

start_up=$(median_s ./silver-lagoon --headless --keys "3 0" --stop-after 0)
echo "start-up alone: ${start_up} s (median of $rounds)"
for minutes in 1 10 60; do
  at=$((minutes * 60))
  for keys in "3 0" "3 5 9 8 7 3"; do
    total=$(median_s ./silver-lagoon --headless --keys "$keys" --start-at "$at" --stop-after "$at")
    awk -v m="$minutes" -v k="$keys" -v t="$total" -v s="$start_up" 'BEGIN {
      printf "seek to %2d min (keys \"%s\"): %.3f s, %.3f s beyond start-up%s\n", m, k, t, t - s,
             (m == 10 ? " (target < 0.2)" : "") }'
  done
done
