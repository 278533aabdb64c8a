#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: quiet_libraries.sh PROGRAM
# The terminal, chosen and fallen back to, on a pseudo-terminal where the audio and display
# libraries have nothing to reach: no runtime folder or a wrong one, no sound server, no
# display. Standard error must hold only the program's own lines (such as the one about the
# missing speaker), none of the libraries' own.
set -u
program=$1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
failures=0
for environment in "-u XDG_RUNTIME_DIR" "XDG_RUNTIME_DIR=$folder/no-such-folder" \
                   "XDG_RUNTIME_DIR=run/user" "PULSE_SERVER=unix:$folder/no-server"; do
  for face in --terminal ""; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER $environment \
      TERM=xterm-256color HOME="$folder" \
      script -qefc "\"$program\" $face --keys '3 5 9 8 7 3 +1 q' --stop-after 2 2>\"$folder/err\"" \
      /dev/null >/dev/null </dev/null
    status=$?
    if [ "$status" -ne 3 ]; then
      echo "FAILED ($environment, face ${face:-by default}): status $status, not 3"
      failures=$((failures + 1))
    fi
    if grep -v '^silver-lagoon: ' "$folder/err" >"$folder/others"; then
      echo "FAILED ($environment, face ${face:-by default}): lines not the program's own:"
      cat "$folder/others"
      failures=$((failures + 1))
    else
      echo "ok ($environment, face ${face:-by default}): $(wc -l <"$folder/err") line(s), all the program's"
    fi
  done
done
[ "$failures" -eq 0 ]
