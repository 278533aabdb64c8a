#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Speed of the headless host with and without music, side by side: virtual seconds of the scene
# per wall second, with no sound card, with the SB16 while nothing takes its music (so it is
# not mixed), and with the SB16 mixed into a WAV file (/dev/null). Target: the SB16 without
# an output within 2x the time of no sound. Rounds are interleaved; medians are printed.
# Each figure is taken from two runs, LONG and SHORT virtual seconds, so start-up drops out;
# the mixed case, some 40 times slower, runs a tenth of LONG.
#   ROUNDS (default 5), LONG (default 12000), SHORT (default 100), BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
rounds=${ROUNDS:-5}
long_s=${LONG:-12000}
short_s=${SHORT:-100}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target silver-lagoon >/dev/null
cd "$build/data"

names=("no sound" "SB16, nothing takes the music" "SB16, mixed into --wav /dev/null")
keys=("3 0" "3 5 9 8 7 3" "3 5 9 8 7 3")
extra=("" "" "--wav /dev/null")

# Wall nanoseconds of one run of case $1 for $2 virtual seconds.
run_ns() {
  local start end status=0
  start=$(date +%s%N)
  # shellcheck disable=SC2086  # the extra options split into words on purpose
  ./silver-lagoon --headless --keys "${keys[$1]}" --stop-after "$2" ${extra[$1]} >/dev/null || status=$?
  end=$(date +%s%N)
  [ "$status" -eq 3 ] || { echo "case '${names[$1]}' ended with status $status, not 3" >&2; exit 1; }
  echo $((end - start))
}

declare -a speeds
lengths=("$long_s" "$long_s" $((long_s / 10)))
[ "${lengths[2]}" -gt "$short_s" ] || { echo "LONG must be more than ten times SHORT" >&2; exit 2; }
for ((round = 0; round < rounds; ++round)); do
  for c in 0 1 2; do
    long_ns=$(run_ns "$c" "${lengths[c]}")
    short_ns=$(run_ns "$c" "$short_s")
    speeds[c]+="$(awk -v l="${lengths[c]}" -v s="$short_s" -v dl="$long_ns" -v ds="$short_ns" \
      'BEGIN { d = dl - ds; if (d < 1e7) { print "too-short"; exit } printf "%.0f", (l - s) / (d / 1e9) }') "
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
if [[ "${speeds[*]}" == *too-short* ]]; then
  echo "the runs were too short to tell apart from start-up: give a larger LONG" >&2
  exit 1
fi
echo "headless, virtual seconds per wall second ($rounds rounds, median; runs of $long_s s, mixed ${lengths[2]} s, less $short_s s):"
base=$(echo "${speeds[0]}" | median)
for c in 0 1 2; do
  speed=$(echo "${speeds[c]}" | median)
  awk -v name="${names[c]}" -v v="$speed" -v b="$base" -v all="${speeds[c]}" -v first="$c" 'BEGIN {
    line = sprintf("  %-34s %7d", name, v)
    if (first != 0) line = line sprintf("   %5.2fx the time of no sound", b / v)
    if (first == 1) line = line " (target <= 2x)"
    sub(/ +$/, "", all); printf "%s   [rounds: %s]\n", line, all }'
done
