#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: signal_ends_run.sh SIGNAL STATUS PROGRAM [ARGUMENT]...
# Starts PROGRAM with its video going into a FIFO, reads a few frames, sends SIGNAL, reads the
# rest, and passes when PROGRAM ends with STATUS. The FIFO paces the run, so no sleep is needed:
# the signal comes while the program is surely running.
set -u
signal=$1
expected=$2
shift 2
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
mkfifo "$folder/video.y4m" || exit 1
"$@" --video "$folder/video.y4m" >/dev/null &
pid=$!
exec 3<"$folder/video.y4m"
head -c 4000000 <&3 >/dev/null
kill -s "$signal" "$pid"
cat <&3 >/dev/null
wait "$pid"
status=$?
[ "$status" -eq "$expected" ] || { echo "ended with $status, not $expected" >&2; exit 1; }
