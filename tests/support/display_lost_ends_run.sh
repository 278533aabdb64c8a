#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: display_lost_ends_run.sh PROGRAM [ARGUMENT]...
# Starts PROGRAM in a window on an X server of its own, with a video into a FIFO (which paces
# the run, so no sleep is needed) and a WAV file, ends the X server mid-run, and passes when the
# program ends with status 5, says so in one line naming what it kept, and leaves the WAV whole
# with no temporary file beside it.
set -u
program=$1
shift
folder=$(mktemp -d) || exit 1
trap 'stop_x_server; rm -rf "$folder"' EXIT
. "$(dirname "$0")/x_server.sh"
x_server_pid=
start_x_server "$folder" || { echo "no X server" >&2; exit 1; }
mkdir "$folder/out"
mkfifo "$folder/video.y4m" || exit 1
SDL_AUDIODRIVER=dummy "$program" "$@" --video "$folder/video.y4m" --wav "$folder/out/music.wav" \
  >/dev/null 2>"$folder/errors" &
pid=$!
exec 3<"$folder/video.y4m"
head -c 8000000 <&3 >/dev/null
stop_x_server
cat <&3 >/dev/null
wait "$pid"
status=$?
failed=0
[ "$status" -eq 5 ] || { echo "ended with $status, not 5" >&2; failed=1; }
grep -q "the display went away (.*kept .*music.wav" "$folder/errors" || { echo "no line saying what was kept" >&2; failed=1; }
[ "$(ls -A "$folder/out")" = music.wav ] || { echo "left in the folder: $(ls -A "$folder/out")" >&2; failed=1; }
ffprobe -v error "$folder/out/music.wav" || { echo "the WAV is not whole" >&2; failed=1; }
[ "$failed" = 0 ] || cat "$folder/errors" >&2
exit "$failed"
