#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# How the program starts, beside DOSBox (Debian's dosbox, an emulator, run with no program) in
# the same run:
#   --version: wall seconds (median of 30) and peak resident memory; the shared objects loaded
#     targets: within 1.5x of `dosbox -version`; under 16 MiB resident
#   the window's first picture under Xvfb: seconds from exec to the first pixel that is not
#     black in the window (median of 10; ours the set-up text, DOSBox its banner)
#     target: no later than DOSBox's
# Installs dosbox and libxdamage-dev (for bench/first_picture) when missing; needs Xvfb.
#   BUILD_DIR picks the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
missing=()
command -v dosbox >/dev/null || missing+=(dosbox)
[ -e /usr/include/X11/extensions/Xdamage.h ] || missing+=(libxdamage-dev)
command -v Xvfb >/dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}" >&2
  apt-get install -y "${missing[@]}" >/dev/null
fi
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon first_picture >/dev/null
program=$PWD/$build/data/silver-lagoon
first_picture=$PWD/$build/bench/first_picture
dosbox=$(command -v dosbox)
home=$(mktemp -d)  # DOSBox writes its configuration under HOME
trap 'rm -rf "$home"' EXIT
export HOME=$home

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall seconds of one run of the command, from the shell's own clock.
wall_s() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

# Shared objects the dynamic loader maps for the command, as it starts them.
objects() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c "calling init:" || true; }

peak_mib() {
  /usr/bin/time -f "%M" -o "$home/time" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f\n", $1 / 1024 }' "$home/time"
}

ours_s=$(for _ in $(seq 30); do wall_s "$program" --version; done | median)
theirs_s=$(for _ in $(seq 30); do wall_s "$dosbox" -version; done | median)
awk -v o="$ours_s" -v t="$theirs_s" 'BEGIN {
  printf "--version: %.4f s, dosbox -version %.4f s: %.2fx (target <= 1.5x)\n", o, t, o / t }'
printf "  resident: %s MiB, dosbox %s MiB (target < 16 MiB)\n" \
  "$(peak_mib "$program" --version)" "$(peak_mib "$dosbox" -version)"
printf "  shared objects loaded: %s, dosbox %s\n" "$(objects "$program" --version)" "$(objects "$dosbox" -version)"

# A headless run and a video's: what each brings.
printf "  a headless run loads %s shared objects; with an MP4 %s\n" \
  "$(objects "$program" --headless --keys "3 0" --stop-after 1)" \
  "$(objects "$program" --headless --keys "3 0" --stop-after 1 --video "$home/v.mp4")"

# The window: the demo waits at its first question; DOSBox shows its shell.
window_figures() {
  local ours=() theirs=()
  for _ in $(seq 10); do
    ours+=("$("$first_picture" "$program" --keys "+5 3 0" --stop-after 4)")
    theirs+=("$("$first_picture" "$dosbox")")
  done
  local o t
  o=$(printf "%s\n" "${ours[@]}" | median)
  t=$(printf "%s\n" "${theirs[@]}" | median)
  awk -v o="$o" -v t="$t" 'BEGIN {
    printf "window, first picture under Xvfb: %.3f s, dosbox %.3f s (target: no later)\n", o, t }'
}
export program first_picture dosbox
scripts=$PWD/scripts
(cd "$build/data" && "$scripts/with-xvfb.sh" bash -c "$(declare -f median window_figures); window_figures")
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
