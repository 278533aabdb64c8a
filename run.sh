#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing for the purpose, builds, and starts the demo (build/data/silver-lagoon)
# with the given arguments in the folder it was started from, so that the files it writes land
# there; --web builds the page and serves it on http://127.0.0.1:8000/ instead. Standard
# output is the program's: installing and building say what they do on standard error, and a build
# with nothing to do says nothing. --web --lan serves the page on every network interface, for
# a phone on the same network.
set -euo pipefail
start=$PWD
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  scripts/install-deps.sh web
else
  scripts/install-deps.sh run
fi
if [ "${1:-}" = "--web" ]; then
  # The page, served from its static folder on this machine only, or with --lan to the network.
  scripts/build-web.sh
  exec node scripts/serve-web.mjs ${2:+"$2"} build-web/site 8000
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -- --quiet >&2
program=$PWD/build/data/silver-lagoon
cd "$start"
exec "$program" "$@"
