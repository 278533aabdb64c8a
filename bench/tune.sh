#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The tune's figures: the program's own 150 s capture (the Sound Blaster 16 at its highest
# quality) measured by tune_figures, its loudness once more by FFmpeg's ebur128 filter, and
# for comparison the share of stretches that come back in Debian's tracker music of
# pingus-data and tecnoballz-data where those are installed.
#   bench/tune.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -d "$build" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon music tune_figures >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/data/silver-lagoon" --headless --data-dir "$build/data" --keys "3 5 9 8 7 3" --stop-after 150 \
  --wav "$work/capture.wav" >/dev/null || [ $? -eq 3 ]
"$build/tools/compose/tune_figures" assets/music/orchard_of_steam.score "$build/data/ORCHSTM.GDM" \
  --capture "$work/capture.wav" || true
if command -v ffmpeg >/dev/null; then
  echo "FFmpeg's ebur128 over the whole capture:"
  ffmpeg -hide_banner -nostats -i "$work/capture.wav" -af ebur128=peak=true -f null - 2>&1 |
    sed -n '/Summary/,$p' | grep -E 'I:|LRA:|Peak:' | sed 's/^ */  /'
fi
"$build/tools/compose/tune_figures" --repetition "$work/capture.wav"
for anchor in /usr/share/games/pingus/data/music/*.it /usr/share/games/tecnoballz/musics/*.mod; do
  [ -f "$anchor" ] && "$build/tools/compose/tune_figures" --repetition "$anchor" --rate 44000
done
exit 0
