#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Figures of --video: for 60 s of the scene with the Sound Blaster 16 at 44 kHz, each format at
# 640x480 and at --video-scale 2: capture speed as a multiple of real time, the file's size and
# the peak resident memory; the demo's own share of the time (the same run without a video);
# and peak memory of a 10 minute MP4 against the 60 s one (it should stay flat).
#   targets: MP4 640x480 >= 8x real time, demo < 5% of it; MP4 < 8 MB, MKV < 100 MB for 60 s
#   BUILD_DIR picks the build folder (default build); SHORT=1 leaves the 10 minute run out
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon music >/dev/null
cd "$build/data"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
keys="3 5 9 8 7 3"

# Runs the program for $1 virtual seconds with the remaining arguments; sets wall_s and peak_kb.
run() {
  local seconds=$1 status=0
  shift
  /usr/bin/time -f "%e %M" -o "$out/time" ./silver-lagoon --headless --keys "$keys" \
    --time-of-day 100 --stop-after "$seconds" "$@" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 3 ] || { echo "a run ended with status $status, not 3" >&2; exit 1; }
  read -r wall_s peak_kb < <(tail -n 1 "$out/time")
}

run 60
demo_s=$wall_s
printf "the demo alone: 60 s in %.2f s\n" "$demo_s"
printf "%-6s %-8s %9s %11s %10s %9s\n" format size "wall s" "x realtime" "MB" "peak MB"
for scale in 1 2; do
  for format in mp4 webm mkv y4m; do
    [ "$format" = y4m ] && [ "$scale" = 2 ] && continue  # 5 GB of raw frames says nothing new
    file="$out/v.$format"
    run 60 --video "$file" --video-scale "$scale"
    bytes=$(stat -c %s "$file")
    awk -v f="$format" -v s="$((640 * scale))x$((480 * scale))" -v w="$wall_s" -v b="$bytes" \
        -v p="$peak_kb" -v d="$demo_s" 'BEGIN {
      printf "%-6s %-8s %9.2f %11.1f %10.1f %9.0f   demo %.1f%% of the time\n",
             f, s, w, 60 / w, b / 1e6, p / 1024, 100 * d / w }'
    rm -f "$file"
  done
done

if [ "${SHORT:-0}" != 1 ]; then
  run 600 --video "$out/long.mp4"
  awk -v w="$wall_s" -v p="$peak_kb" -v b="$(stat -c %s "$out/long.mp4")" 'BEGIN {
    printf "mp4 10 min: %.1f s wall (%.1fx), %.1f MB, peak %.0f MB\n", w, 600 / w, b / 1e6, p / 1024 }'
fi
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
