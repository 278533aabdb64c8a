#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: with-xvfb.sh [-d DEPTH] COMMAND [ARGUMENT]...
# Runs COMMAND on an Xvfb of its own (1024x768 at DEPTH bits a pixel, 24 unless given; DISPLAY
# set) and ends with its status. The server takes a free display number itself
# (tests/support/x_server.sh), so runs started together, by one ctest or several, never race
# for a number as xvfb-run -a's guess from the lock files can.
set -u
depth=24
if [ "${1-}" = "-d" ]; then
  depth=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-d DEPTH] COMMAND [ARGUMENT]..." >&2; exit 2; }
. "$(dirname "$0")/../tests/support/x_server.sh"
folder=$(mktemp -d) || exit 1
x_server_pid=
trap 'stop_x_server; rm -rf "$folder"' EXIT
start_x_server "$folder" "$depth" || { echo "$0: Xvfb did not start" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
