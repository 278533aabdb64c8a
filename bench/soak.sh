#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Soak: the scene with its music for two virtual hours on the headless host, keys hammered at
# random in bursts (never a quit key). Reports the peak resident memory of a 10-minute and a
# 2-hour run and checks that the demo stayed on its path: --stop-after ends it (status 3) with
# the graphics screen still up.
# Usage: bench/soak.sh [SEED]     (SL_BUILD_DIR picks the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-1997}
build_dir=${SL_BUILD_DIR:-build}
data_dir=$build_dir/data  # the demo reads its card files and tune from the current folder

if [ ! -x /usr/bin/time ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends time
fi
if [ ! -d "$build_dir" ]; then
  scripts/install-deps.sh
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
fi
if ! build_log=$(cmake --build "$build_dir" --target silver-lagoon music 2>&1); then
  echo "$build_log" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Answers: Pentium 60, Sound Blaster 16, port 220h, IRQ 5, DMA 1, 16 kHz. Then, for two hours,
# a burst every 5 to 20 virtual seconds of 12 keys 2 to 9 ms apart: letters but q and Q,
# digits, arrows, editing keys and F-keys. One argument holds at most 128 KiB.
keys=$(awk -v seed="$seed" 'BEGIN {
  srand(seed)
  n = split("Up Down Left Right Home End PgUp PgDn Ins Del Space Enter Tab Backspace " \
            "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12", named, " ")
  chars = "abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ0123456789"
  printf "3 5 2 2 2 1 +3"
  for (t = 3; t < 7200; ) {
    wait = 5 + int(rand() * 16); t += wait
    printf " +%d", wait
    for (k = 0; k < 12; k++) {
      if (rand() < 0.5) key = named[1 + int(rand() * n)]
      else key = substr(chars, 1 + int(rand() * length(chars)), 1)
      printf " +0.00%d %s", 2 + int(rand() * 8), key
    }
  }
}')
if ((${#keys} > 128 * 1024 - 1)); then
  echo "soak: the key script is ${#keys} bytes, more than one argument may hold" >&2
  exit 1
fi
echo "key script: ${#keys} bytes, $(wc -w <<<"$keys") items, seed $seed"

failed=0
for stop in 600 7200; do
  shot=$work/end-$stop.txt
  status=0
  (cd "$data_dir" && /usr/bin/time -v -o "$work/time-$stop" ./silver-lagoon --headless --keys "$keys" \
    --stop-after "$stop" --screenshot "end:$shot" >"$work/out-$stop" 2>&1) || status=$?
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time-$stop")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time-$stop")
  screen=$(cat "$shot" 2>/dev/null || echo "no screenshot")
  verdict=ok
  if [ "$status" -ne 3 ] || [ "$screen" != "graphics" ]; then
    verdict="OFF ITS PATH (exit status $status, screen: $(head -c 80 <<<"$screen"))"
    failed=1
  fi
  printf '%5d virtual s: peak RSS %6d KiB, %s wall, %s\n' "$stop" "$rss_kb" "$wall" "$verdict"
done
exit "$failed"
