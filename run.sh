#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and starts the demo from build/data/ with the given arguments;
# --web builds the page and serves it on http://127.0.0.1:8000/ instead; --web --lan serves it
# on every network interface, for a phone on the same network.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ "${1:-}" = "--web" ]; then
  # The page, served from its static folder on this machine only, or with --lan to the network.
  scripts/build-web.sh
  exec node scripts/serve-web.mjs ${2:+"$2"} build-web/site 8000
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
cd build/data
exec ./silver-lagoon "$@"
