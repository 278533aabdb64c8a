#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal host's cost on a pseudo-terminal of 160x50 cells (util-linux `script`):
#   bytes written per second (target: under 100 KB/s over the scene, for a slow SSH link) and
#   CPU of the program in % of one core (target: under 5%), for the scene and for the quit fade,
#   with half blocks in 24-bit colour, with sixel pictures on cells of 10x20 pixels the terminal
#   tells and on cells it does not tell, and with kitty pictures.
#   BUILD_DIR picks the build folder (default build); SCENE_S the scene's length (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
scene_s=${SCENE_S:-60}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon music >/dev/null
cd "$build/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pseudo-terminal's size; with pixels, 10x20 a cell, as a terminal with graphics tells it
# (TIOCSWINSZ, which stty cannot set).
size_cells="stty cols 160 rows 50"
size_pixels="perl -e 'my \$size = pack(\"S4\", 50, 160, 1600, 1000); ioctl(STDIN, 0x5414, \$size) or die \$!'"

# run NAME TERM SIZE KEYS STOP: bytes written and CPU seconds (user + system) of one run.
run() {
  local name=$1 term=$2 size=$3 keys=$4 stop=$5
  local start_ns end_ns
  start_ns=$(date +%s%N)
  TERM=$term COLORTERM=truecolor script -qec \
    "$size && { TIMEFORMAT='%U %S'; time ./silver-lagoon --terminal --time-of-day 0 --keys '$keys' $stop; } 2>'$work/$name.cpu'" \
    /dev/null </dev/null >"$work/$name.out" || true
  end_ns=$(date +%s%N)
  echo "$(stat -c %s "$work/$name.out") $(awk '{ print $1 + $2 }' "$work/$name.cpu" | tail -1) $(( (end_ns - start_ns) / 1000000 ))"
}

for mode in "half blocks:xterm-256color:cells" "sixel, 10x20 px cells:mlterm:pixels" \
            "sixel, cell size untold:mlterm:cells" "kitty:xterm-kitty:pixels"; do
  label=${mode%%:*}
  term=${mode#*:}
  term=${term%%:*}
  size=size_${mode##*:}
  size=${!size}
  # The scene: the two answers take no time, then SCENE_S seconds of the lagoon.
  read -r bytes cpu wall_ms < <(run scene "$term" "$size" "3 0" "--stop-after $scene_s")
  awk -v b="$bytes" -v c="$cpu" -v s="$scene_s" -v l="$label" 'BEGIN {
    printf "%s, scene %d s: %.1f KB/s written (target < 100), %.1f%% of one core (target < 5)\n",
           l, s, b / s / 1000, 100 * c / s }'
  # The quit fade: 10 s of scene, q, the fade and the closing screen; the scene's share taken out.
  read -r bytes_q cpu_q wall_q < <(run quit "$term" "$size" "3 0 +10 q" "")
  read -r bytes_10 cpu_10 wall_10 < <(run ten "$term" "$size" "3 0" "--stop-after 10")
  awk -v b="$((bytes_q - bytes_10))" -v c="$cpu_q" -v c10="$cpu_10" -v ms="$((wall_q - wall_10))" -v l="$label" 'BEGIN {
    s = ms / 1000; if (s <= 0) s = 1
    printf "%s, quit fade to the end (%.1f s): %.1f KB/s written, %.1f%% of one core\n",
           l, s, b / s / 1000, 100 * (c - c10) / s }'
done
