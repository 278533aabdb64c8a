#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: same_run_every_face.sh PROGRAM
# One scripted run with music through every face that runs here: nobody watching (--headless),
# a terminal (a pseudo-terminal from script(1)) and the window (under an Xvfb of its own, with
# SDL's silent audio device). Each must end with the same status and write the same sound, the
# same screenshots and a video of the same frames: they are one run, only shown differently.
set -u
program=$1
folder=$(mktemp -d) || exit 1
trap 'stop_x_server; rm -rf "$folder"' EXIT
. "$(dirname "$0")/x_server.sh"
x_server_pid=
start_x_server "$folder" || { echo "no X server" >&2; exit 1; }

quoted() {  # the arguments, quoted for a shell
  for argument in "$@"; do printf "'%s' " "$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")"; done
}
face_run() {  # FACE [LAUNCHER...]: the run shown by FACE, started through LAUNCHER
  face=$1
  shift
  mkdir "$folder/$face"
  out=$folder/$face
  "$@" "$program" "--$face" --keys '3 5 9 8 7 3 +4 q' --time-of-day 3600 --stop-after 20 \
    --wav "$out/music.wav" --video "$out/video.mkv" --screenshot "2:$out/setup.png" \
    --screenshot "8:$out/scene.png" --screenshot "16:$out/credits.png" >/dev/null 2>"$out/errors"
  echo $? >"$out/status"
  ffmpeg -v error -i "$out/video.mkv" -map 0:v -f framemd5 "$out/frames" 2>>"$out/errors" || echo "unreadable" >"$out/frames"
  rm -f "$out/video.mkv"
}
in_terminal() {  # a pseudo-terminal of 100x40, as a user's terminal would be
  TERM=xterm-256color script -qec "stty cols 100 rows 40; $(quoted "$@")" /dev/null
}

# SDL's silent audio device, and a home of the test's own for anything an audio library keeps.
export SDL_AUDIODRIVER=dummy HOME="$folder"
face_run headless
face_run window env &
window=$!
face_run terminal in_terminal
wait "$window"

failed=0
for face in window terminal; do
  for file in status music.wav setup.png scene.png credits.png frames; do
    if ! cmp -s "$folder/headless/$file" "$folder/$face/$file"; then
      echo "$face: $file differs from the headless run's" >&2
      failed=1
    fi
  done
done
[ "$(cat "$folder/headless/status")" = 3 ] || { echo "the run ended with $(cat "$folder/headless/status"), not 3" >&2; failed=1; }
[ "$failed" = 0 ] || for face in headless window terminal; do sed "s/^/$face: /" "$folder/$face/errors" >&2; done
exit "$failed"
