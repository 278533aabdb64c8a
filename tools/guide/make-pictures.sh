#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes every picture of docs/how-it-works.md into OUTDIR from real runs: the program's own
# screenshots, and guide_pictures for what needs the demo's state (the DAC at every retrace,
# the drops, the glow) and the tune's score.
#   tools/guide/make-pictures.sh docs/pictures [BUILD_DIR]     (BUILD_DIR: build/)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [BUILD_DIR]" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
build=${2:-$repo/build}
program=$build/data/silver-lagoon
tool=$build/tools/guide/guide_pictures
for f in "$program" "$tool"; do
  [ -x "$f" ] || { echo "$0: $f is missing: build first (cmake --build build)" >&2; exit 1; }
done
mkdir -p "$out"

"$tool" "$out" "$build/data" "$repo/assets/music/orchard_of_steam.score"

# Runs the program at noon of virtual time; --stop-after ends a run with status 3.
run() {
  status=0
  "$program" --headless --data-dir "$build/data" --time-of-day 43200 "$@" >/dev/null || status=$?
  case $status in 0|3) ;; *) echo "$0: silver-lagoon $* ended with status $status" >&2; exit 1 ;; esac
}
# The set-up questions, a second apart: the CPU, the card, and the last question.
run --keys "+1 3 +1 5 +1 9 +1 8 +1 7 +1 3" --stop-after 6 \
    --screenshot "0.5:$out/setup-cpu.png" --screenshot "1.5:$out/setup-card.png" \
    --screenshot "5.5:$out/setup-quality.png"
run --keys "3 0 +5 q" --screenshot "end:$out/closing-screen.png"
