#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and starts the demo from build/data/ with the given arguments;
# --web builds the page and serves it on http://127.0.0.1:8000/ instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ "${1:-}" = "--web" ]; then
  # The page, served from its static folder on this machine only.
  scripts/build-web.sh
  exec node scripts/serve-web.mjs build-web/site 8000
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
cd build/data
exec ./silver-lagoon "$@"
