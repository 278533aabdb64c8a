#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Figures of the page in headless chromium (bench/web_bench.mjs): the browser's CPU while the
# scene runs 20 s against an empty page and the floor, the first load's bytes, and the speed of
# a --headless page run against the native program's; then the page beside js-dos at its empty
# DOS prompt (bench/web_jsdos.mjs: js-dos from the npm registry into a temporary folder, never
# kept): bytes on the wire, time to the first frame, CPU while idle.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
cmake --build build --target silver-lagoon >/dev/null
tests/web/install.sh
SL_WEB_SITE=$PWD/build-web/site SL_NATIVE_PROGRAM=$PWD/build/data/silver-lagoon node bench/web_bench.mjs
SL_WEB_SITE=$PWD/build-web/site node bench/web_jsdos.mjs
