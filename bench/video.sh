#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Figures of --video: for 60 s of the scene with the Sound Blaster 16 at 44 kHz, each format at
# 640x480 and at --video-scale 2: capture speed as a multiple of real time, the file's size and
# the peak resident memory; the demo's own share of the time (the same run without a video);
# and peak memory of a 10 minute MP4 against the 60 s one (it should stay flat).
#   targets: MP4 640x480 >= 8x real time, demo < 5% of it; MP4 < 8 MB, MKV < 100 MB for 60 s
#   then the MP4's encoder settings against the lossless MKV (below)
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

# The MP4's encoder settings: each candidate encodes the same 60 s from the lossless MKV (by
# ffmpeg, with the program's key-frame interval and threads), compared with the MKV by SSIM
# and PSNR; then the program's own MP4 the same way. The program's own picture conversion
# scores a little higher than ffmpeg's, so compare rows with rows and the program with the
# figure its settings had before (superfast, crf 20, AAC 160 kb/s: SSIM 0.99749, 2.88 MB).
#   target: the same SSIM as superfast/20/160k in 20% fewer bytes, >= 10x real time
if command -v ffmpeg >/dev/null; then
  run 60 --video "$out/lossless.mkv"
  quality() {  # SSIM and PSNR of $1 against the lossless MKV
    local filters="[0:v]format=yuv444p,settb=1/70,setpts=N[a];[1:v]format=yuv444p,settb=1/70,setpts=N[b];[a][b]"
    ssim=$(ffmpeg -hide_banner -i "$1" -i "$out/lossless.mkv" -lavfi "${filters}ssim" -f null - 2>&1 |
           sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -n 1)
    psnr=$(ffmpeg -hide_banner -i "$1" -i "$out/lossless.mkv" -lavfi "${filters}psnr" -f null - 2>&1 |
           sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' | tail -n 1)
  }
  printf "%-26s %9s %9s %9s %8s %8s\n" settings MB "video MB" SSIM "PSNR dB" "cpu s"
  for candidate in "superfast 20 160k" "superfast 20 128k" "veryfast 18 128k" "faster 18 128k" \
                   "fast 18.5 128k" "fast 19 128k" "medium 19 128k" "slow 19.5 128k"; do
    read -r preset crf audio <<<"$candidate"
    file="$out/candidate.mp4"
    /usr/bin/time -f "%U %S" -o "$out/time" ffmpeg -v error -y -i "$out/lossless.mkv" -c:v libx264 \
      -preset "$preset" -crf "$crf" -g 350 -threads 4 -pix_fmt yuv420p -c:a aac -b:a "$audio" -ar 48000 "$file"
    quality "$file"
    video_bytes=$(ffprobe -v error -select_streams v -show_entries stream=bit_rate -of csv=p=0 "$file")
    awk -v c="$candidate" -v b="$(stat -c %s "$file")" -v v="$video_bytes" -v s="$ssim" -v p="$psnr" \
        -v t="$(cat "$out/time")" 'BEGIN { split(t, cpu, " ");
      printf "%-26s %9.2f %9.2f %9.6f %8.2f %8.1f\n", c, b / 1e6, v * 60 / 8 / 1e6, s, p, cpu[1] + cpu[2] }'
  done
  run 60 --video "$out/program.mp4"
  quality "$out/program.mp4"
  awk -v b="$(stat -c %s "$out/program.mp4")" -v s="$ssim" -v p="$psnr" -v w="$wall_s" 'BEGIN {
    printf "the program, its own MP4: %.2f MB, SSIM %.6f, PSNR %.2f dB, %.1fx real time\n", b / 1e6, s, p, 60 / w }'
fi

if [ "${SHORT:-0}" != 1 ]; then
  run 600 --video "$out/long.mp4"
  awk -v w="$wall_s" -v p="$peak_kb" -v b="$(stat -c %s "$out/long.mp4")" 'BEGIN {
    printf "mp4 10 min: %.1f s wall (%.1fx), %.1f MB, peak %.0f MB\n", w, 600 / w, b / 1e6, p / 1024 }'
fi
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
